/*
 * Declares seven component types that add nothing to FrameworkComponent except their own type
 * declaration, so their behaviour is the base's.
 */
#pragma once
// Components the game registers but never calls.
#include "framework/FrameworkComponent.h"

namespace gf {

class DataNodeComponent : public FrameworkComponent {
    // The macro repeats the class name and its base, so a class copied from this one needs its
    // name changed in both places.
    ENG_TYPE(DataNodeComponent, FrameworkComponent)
};
class DebuggerComponent : public FrameworkComponent {
    ENG_TYPE(DebuggerComponent, FrameworkComponent)
};
class DownloadComponent : public FrameworkComponent {
    ENG_TYPE(DownloadComponent, FrameworkComponent)
};
class NetworkComponent : public FrameworkComponent {
    ENG_TYPE(NetworkComponent, FrameworkComponent)
};
class ObjectPoolComponent : public FrameworkComponent {
    ENG_TYPE(ObjectPoolComponent, FrameworkComponent)
};
class WebRequestComponent : public FrameworkComponent {
    ENG_TYPE(WebRequestComponent, FrameworkComponent)
};
class FileSystemComponent : public FrameworkComponent {
    ENG_TYPE(FileSystemComponent, FrameworkComponent)
};

}  // namespace gf
