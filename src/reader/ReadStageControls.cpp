#include "reader/ReadStageControls.h"
