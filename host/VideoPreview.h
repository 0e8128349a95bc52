#pragma once
// A video played over the whole window, above every form, through the engine's own video player and
// a raw image: what an ad's video looks like in the game's drawing.
#include <filesystem>

namespace host {

/// Adds the preview to the running player (it lives across scenes); a file that cannot be played is
/// logged by the video player and shows nothing.
void ShowVideoPreview(const std::filesystem::path& file);
/// Puts the file into the ad media cache as a made-up ad's video and opens the video-ad form on that
/// ad a second after the launch (its link is the game's site).
void ShowVideoAd(const std::filesystem::path& file);

}  // namespace host
