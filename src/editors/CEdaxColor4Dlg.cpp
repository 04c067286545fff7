#include "editors/CEdaxColor4Dlg.h"
