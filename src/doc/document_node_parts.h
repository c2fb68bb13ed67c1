#pragma once
// The reader of parsed tapes compiles in five parts, one branch of the record
// tree each (all of it in one unit was the heaviest of the build):
// document_node.cpp the document and its smaller records,
// document_node_settings.cpp settings, swatches, inks and stroke styles,
// document_node_spreads.cpp spreads and items, document_node_stories.cpp
// stories and tables, document_node_styles.cpp styles and the text
// attributes they share with stories. Each part sees the others' readers as
// extern here, so none is built twice.

#include "base/json/node_read.h"
#include "doc/document.h"
#include "geom/path_node.h"

// document_node_settings.cpp
PM_JSON_EXTERN_NODE_RECORD(pm::DocSettings)
PM_JSON_EXTERN_NODE_RECORD(pm::Swatch)
PM_JSON_EXTERN_NODE_RECORD(pm::ColorGroup)
PM_JSON_EXTERN_NODE_RECORD(pm::InkManager)
PM_JSON_EXTERN_NODE_RECORD(pm::XmlSettings)
PM_JSON_EXTERN_NODE_RECORD(pm::StrokeStyleDef)
PM_JSON_EXTERN_NODE_RECORD(pm::StrokeStyle)
PM_JSON_EXTERN_NODE_RECORD(pm::StrokeDashed)
PM_JSON_EXTERN_NODE_RECORD(pm::StrokeStripes)
// document_node_spreads.cpp
PM_JSON_EXTERN_NODE_RECORD(pm::Spread)
PM_JSON_EXTERN_NODE_RECORD(pm::Item)
PM_JSON_EXTERN_NODE_RECORD(pm::Graphic)
PM_JSON_EXTERN_NODE_RECORD(pm::Fill)
PM_JSON_EXTERN_NODE_RECORD(pm::Stroke)
PM_JSON_EXTERN_NODE_RECORD(pm::PathType)
PM_JSON_EXTERN_NODE_RECORD(pm::TextFrameOptions)
// document_node_stories.cpp
PM_JSON_EXTERN_NODE_RECORD(pm::Story)
// document_node_styles.cpp
PM_JSON_EXTERN_NODE_RECORD(pm::Styles)
PM_JSON_EXTERN_NODE_RECORD(pm::ParaAttrs)
PM_JSON_EXTERN_NODE_RECORD(pm::CharAttrs)
PM_JSON_EXTERN_NODE_RECORD(pm::AltFills)
PM_JSON_EXTERN_NODE_RECORD(pm::CellStroke)
