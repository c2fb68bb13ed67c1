#pragma once
// The natural order of names lives with the image import, below the window.
#include "engine/kestrova/natural_order.h"
