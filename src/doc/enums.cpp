// The enumeration tables are header-only; this unit keeps pm_doc a real
// library until the records land.
#include "doc/enums.h"
