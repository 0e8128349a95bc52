/*
 * Shows a local video either on a canvas of its own or through the game's ad form. Both ways start
 * from a root object that survives scene changes. The direct way gives the player's texture to a
 * raw image once the video is prepared; the ad way waits a second of real time, stores the file
 * under the ad row's URL, and then opens the form on that row.
 */
#include "host/VideoPreview.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"

#include <memory>

#include "ads/VideoPlayerUI.h"
#include "data/DRVideoConfig.h"
#include "data/ImageLoader.h"
#include "shell/GameEntry.h"
#include "ui/UIComponentExtend.h"

namespace host {

void ShowVideoPreview(const std::filesystem::path& file) {
    auto* root = eng::GameObject::Create("HostVideoPreview", nullptr, *eng::TypeOf<eng::RectTransform>());
    eng::DontDestroyOnLoad(root);
    root->AddComponent<eng::Canvas>()->set_sortingOrder(1 << 30);  // above every form's order
    auto* surface = eng::GameObject::Create("Surface", root->transform(), *eng::TypeOf<eng::RectTransform>());
    auto* rect = dynamic_cast<eng::RectTransform*>(surface->transform());
    rect->set_anchorMin({0, 0});
    rect->set_anchorMax({1, 1});
    // With anchors at opposite corners, a zero size delta makes the surface exactly as large as
    // its parent.
    rect->set_sizeDelta({0, 0});
    auto* image = surface->AddComponent<eng::RawImage>();
    // Lets pointer input pass through to the forms below.
    image->set_raycastTarget(false);
    auto* video = surface->AddComponent<eng::VideoPlayer>();
    video->set_playOnAwake(false);
    video->set_isLooping(true);
    video->set_url(file.string());
    eng::Ref<eng::RawImage> shown(image);
    video->prepareCompleted.AddListener([shown](eng::VideoPlayer& v) {
        // Preparation ends later, so the image is tested before use.
        if (shown) shown->set_texture(v.targetTexture());
    });
    video->Play();
}

void ShowVideoAd(const std::filesystem::path& file) {
    // Parsed once and kept until the program ends, because the form's data is created from a bare
    // pointer to it.
    static const auto row = [] {
        auto r = std::make_unique<RKGame::DRVideoConfig>();
        r->ParseDataRow(
            std::string_view("|9001|9001|1|https://cdn.tarnwick.example/video/preview.mp4|"
                             "https://www.tarnwick-games.example/||ad_preview|preview|com.tarnwick.preview"),
            {});
        return r;
    }();
    auto* holder = eng::GameObject::Create("HostVideoAd");
    eng::DontDestroyOnLoad(holder);
    const std::string path = file.string();
    eng::Timers::OnceRealtime(holder, 1.0f, [path] {
        auto* loader = RKGame::ImageLoader::HasInstance() ? RKGame::ImageLoader::Instance() : nullptr;
        // Without a loader, or when the file cannot be stored, no form opens.
        if (!loader || !loader->PutLocalFile(row->Url(), path)) return;
        RKGame::UIComponentExtend::OpenUIForm(RKGame::GameEntry::UI(), RKGame::UIFormType::VideoPlayerUI,
                                              std::any(RKGame::VideoPlayerData::Create(row.get())));
    });
}

}  // namespace host
