#include "world/CameraSetting.h"

#include "engine/Transform.h"

namespace RKGame {

void LookAtCamera::Refresh() { transform()->set_eulerAngles(Angles); }

}  // namespace RKGame
