#include "doc/xml_settings.h"

PM_JSON_INSTANTIATE_RECORD(pm::XmlTag)
PM_JSON_INSTANTIATE_RECORD(pm::XmlSettings)
