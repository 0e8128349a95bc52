#pragma once
// Reads the pictures of a video file in order, with the time each is due (FFmpeg underneath).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class VideoDecoder {
public:
    static constexpr int MaxSide = 4096;  ///< pixels; larger videos are refused

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// Opens the file's first video stream; false with the reason in `error`.
    bool Open(const std::string& path, std::string& error);
    bool isOpen() const;
    void Close();

    int width() const { return width_; }
    int height() const { return height_; }
    double length() const { return length_; }        ///< seconds
    double frameRate() const { return frameRate_; }  ///< frames a second
    int64_t frameCount() const { return frameCount_; }

    /// Decodes the next picture, held until presented; false at the end of the stream. Damaged
    /// packets are skipped.
    bool DecodeNext();
    /// When the picture last decoded is due, in seconds from the start.
    double frameTime() const { return frameTime_; }
    /// Makes the picture last decoded the one shown.
    void Present();
    /// The shown picture scaled to `w` x `h` as RGBA, bottom row first.
    bool Convert(int w, int h, std::vector<uint8_t>& rgba);
    /// Back to the first picture (the next DecodeNext gives it).
    void Rewind();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_ = 0, height_ = 0;
    double length_ = 0, frameRate_ = 0, frameTime_ = 0;
    int64_t frameCount_ = 0;
};

}  // namespace eng
