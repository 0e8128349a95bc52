#include "host/VideoPreview.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"

namespace host {

void ShowVideoPreview(const std::filesystem::path& file) {
    auto* root = eng::GameObject::Create("HostVideoPreview", nullptr, *eng::TypeOf<eng::RectTransform>());
    eng::DontDestroyOnLoad(root);
    root->AddComponent<eng::Canvas>()->set_sortingOrder(1 << 30);  // above every form's order
    auto* surface = eng::GameObject::Create("Surface", root->transform(), *eng::TypeOf<eng::RectTransform>());
    auto* rect = dynamic_cast<eng::RectTransform*>(surface->transform());
    rect->set_anchorMin({0, 0});
    rect->set_anchorMax({1, 1});
    rect->set_sizeDelta({0, 0});
    auto* image = surface->AddComponent<eng::RawImage>();
    image->set_raycastTarget(false);
    auto* video = surface->AddComponent<eng::VideoPlayer>();
    video->set_playOnAwake(false);
    video->set_isLooping(true);
    video->set_url(file.string());
    eng::Ref<eng::RawImage> shown(image);
    video->prepareCompleted.AddListener([shown](eng::VideoPlayer& v) {
        if (shown) shown->set_texture(v.targetTexture());
    });
    video->Play();
}

}  // namespace host
