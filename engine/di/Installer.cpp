#include "engine/di/Installer.h"
