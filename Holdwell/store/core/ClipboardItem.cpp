#include "Holdwell/store/core/ClipboardItem.h"
