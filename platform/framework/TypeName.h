#pragma once
#include <string>
#include <typeindex>
#include <typeinfo>

namespace gf {

/// The readable name of a type ("Game::BossIdleState"), for log lines and table names.
std::string TypeName(std::type_index type);
template <class T>
std::string TypeName() {
    return TypeName(std::type_index(typeid(T)));
}

}  // namespace gf
