#pragma once
// Gives the image of its object the material made for this platform.
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace eng {
class Image;
class Material;
}  // namespace eng

namespace RKGame {

class ImageWithMaterial : public eng::Component {
    ENG_TYPE(ImageWithMaterial, eng::Component)

public:
    static void Reflect(eng::Reflector<ImageWithMaterial>& r);
    bool ReceivesUpdates() const override { return false; }
    void Awake() override;

    std::shared_ptr<eng::Material> android_mat;
    std::shared_ptr<eng::Material> ios_mat;
    eng::Ref<eng::Image> mainImg;
};

}  // namespace RKGame
