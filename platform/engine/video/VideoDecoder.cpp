#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <vector>
#include <mutex>

namespace eng {

struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;  ///< decoded, not yet shown
    AVFrame* shown = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> scratch;  ///< the scaler's output, rows padded
    int stream = -1;
    double timeBase = 0;
    int64_t startPts = 0;
    bool flushed = false;  ///< the end of the file was handed to the decoder

    ~Impl() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&shown);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

namespace {
std::string AvText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}
}  // namespace

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::isOpen() const { return impl_ != nullptr; }

void VideoDecoder::Close() {
    impl_.reset();
    width_ = height_ = 0;
    length_ = frameRate_ = frameTime_ = 0;
    frameCount_ = 0;
}

bool VideoDecoder::Open(const std::string& path, std::string& error) {
    static std::once_flag quiet;
    // Failures are reported by the caller, with the file's name.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    Close();
    auto d = std::make_unique<Impl>();
    int rc = avformat_open_input(&d->format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "cannot open: " + AvText(rc);
        return false;
    }
    if ((rc = avformat_find_stream_info(d->format, nullptr)) < 0) {
        error = "no stream information: " + AvText(rc);
        return false;
    }
    const AVCodec* codec = nullptr;
    d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->stream < 0 || !codec) {
        error = "no video stream that can be decoded";
        return false;
    }
    AVStream* st = d->format->streams[d->stream];
    if (st->codecpar->width <= 0 || st->codecpar->height <= 0 || st->codecpar->width > MaxSide ||
        st->codecpar->height > MaxSide) {
        error =
            "refused a video of " + std::to_string(st->codecpar->width) + "x" + std::to_string(st->codecpar->height);
        return false;
    }
    d->codec = avcodec_alloc_context3(codec);
    d->frame = av_frame_alloc();
    d->shown = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->codec || !d->frame || !d->shown || !d->packet ||
        avcodec_parameters_to_context(d->codec, st->codecpar) < 0) {
        error = "out of memory";
        return false;
    }
    d->codec->thread_count = 1;  // no pictures held back by frame threading: each is ready when due
    if ((rc = avcodec_open2(d->codec, codec, nullptr)) < 0) {
        error = "cannot start the decoder: " + AvText(rc);
        return false;
    }
    d->timeBase = av_q2d(st->time_base);
    d->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    width_ = st->codecpar->width;
    height_ = st->codecpar->height;
    const AVRational rate = av_guess_frame_rate(d->format, st, nullptr);
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        length_ = double(st->duration) * d->timeBase;
    else if (d->format->duration > 0)
        length_ = double(d->format->duration) / AV_TIME_BASE;
    frameCount_ = st->nb_frames > 0 ? st->nb_frames : int64_t(std::llround(length_ * frameRate_));
    frameTime_ = 0;
    impl_ = std::move(d);
    return true;
}

bool VideoDecoder::DecodeNext() {
    if (!impl_) return false;
    Impl& d = *impl_;
    for (;;) {
        const int rc = avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) {
            const int64_t pts = d.frame->best_effort_timestamp;
            frameTime_ = pts != AV_NOPTS_VALUE ? double(pts - d.startPts) * d.timeBase : frameTime_ + 1.0 / frameRate_;
            return true;
        }
        if (rc != AVERROR(EAGAIN) || d.flushed) return false;
        const int read = av_read_frame(d.format, d.packet);
        if (read < 0) {
            avcodec_send_packet(d.codec, nullptr);
            d.flushed = true;
            continue;
        }
        if (d.packet->stream_index == d.stream) avcodec_send_packet(d.codec, d.packet);  // a damaged one is skipped
        av_packet_unref(d.packet);
    }
}

void VideoDecoder::Present() {
    if (!impl_ || !impl_->frame->data[0]) return;
    av_frame_unref(impl_->shown);
    av_frame_move_ref(impl_->shown, impl_->frame);
}

bool VideoDecoder::Convert(int w, int h, std::vector<uint8_t>& rgba) {
    if (!impl_ || w <= 0 || h <= 0 || !impl_->shown->data[0]) return false;
    Impl& d = *impl_;
    const AVFrame* f = d.shown;
    d.scaler = sws_getCachedContext(d.scaler, f->width, f->height, AVPixelFormat(f->format), w, h, AV_PIX_FMT_RGBA,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) return false;
    const int stride = w * 4;
    // The scaler's vector code writes past a row's end at some widths (540 does): it gets padded rows
    // and slack, never the texture's buffer.
    const int padded = (stride + 63) & ~63;
    d.scratch.resize(size_t(padded) * size_t(h) + 256);
    uint8_t* dst[4] = {d.scratch.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {padded, 0, 0, 0};
    if (sws_scale(d.scaler, f->data, f->linesize, 0, f->height, dst, dstStride) != h) return false;
    // Textures keep the bottom row first.
    rgba.resize(size_t(stride) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + size_t(stride) * size_t(h - 1 - y), d.scratch.data() + size_t(padded) * size_t(y),
                    size_t(stride));
    return true;
}

void VideoDecoder::Rewind() {
    if (!impl_) return;
    Impl& d = *impl_;
    av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(d.codec);
    d.flushed = false;
    frameTime_ = 0;
}

}  // namespace eng
