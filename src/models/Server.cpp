#include "models/Server.h"
