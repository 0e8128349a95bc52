#pragma once
#include "data/records/ProxyManager.h"
