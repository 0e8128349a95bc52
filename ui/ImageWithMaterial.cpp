/*
 * Sets android_mat on the image found on the same object when the component awakes; an object
 * without an image is left as it is.
 */
#include "ui/ImageWithMaterial.h"

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"

namespace RKGame {

void ImageWithMaterial::Reflect(eng::Reflector<ImageWithMaterial>& r) {
    r.Field("android_mat", &ImageWithMaterial::android_mat).Field("ios_mat", &ImageWithMaterial::ios_mat);
}

void ImageWithMaterial::Awake() {
    mainImg = GetComponent<eng::Image>();
    if (eng::Image* img = mainImg.get()) img->set_material(android_mat);
}

}  // namespace RKGame
