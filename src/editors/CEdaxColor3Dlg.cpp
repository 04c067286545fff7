#include "editors/CEdaxColor3Dlg.h"
