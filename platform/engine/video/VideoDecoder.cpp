#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "engine/LazyLibrary.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace eng {

namespace {

/// FFmpeg's calls, from its libraries opened on the first video.
struct AvCalls {
    decltype(&::avformat_open_input) avformat_open_input = nullptr;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info = nullptr;
    decltype(&::avformat_close_input) avformat_close_input = nullptr;
    decltype(&::av_find_best_stream) av_find_best_stream = nullptr;
    decltype(&::av_read_frame) av_read_frame = nullptr;
    decltype(&::av_seek_frame) av_seek_frame = nullptr;
    decltype(&::av_guess_frame_rate) av_guess_frame_rate = nullptr;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::avcodec_flush_buffers) avcodec_flush_buffers = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_unref) av_packet_unref = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;
    decltype(&::av_frame_unref) av_frame_unref = nullptr;
    decltype(&::av_frame_move_ref) av_frame_move_ref = nullptr;
    decltype(&::av_strerror) av_strerror = nullptr;
    decltype(&::av_log_set_level) av_log_set_level = nullptr;
    decltype(&::sws_getCachedContext) sws_getCachedContext = nullptr;
    decltype(&::sws_scale) sws_scale = nullptr;
    decltype(&::sws_freeContext) sws_freeContext = nullptr;
};

const AvCalls* Av() {
    static const AvCalls* calls = []() -> const AvCalls* {
        static LazyLibrary avformat({"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)});
        static LazyLibrary avcodec({"libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)});
        static LazyLibrary avutil({"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)});
        static LazyLibrary swscale({"libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)});
        static AvCalls c;
        bool bound = true;
#define TW_BIND(lib, fn) bound = bound && lib.Bind(c.fn, #fn)
        TW_BIND(avformat, avformat_open_input);
        TW_BIND(avformat, avformat_find_stream_info);
        TW_BIND(avformat, avformat_close_input);
        TW_BIND(avformat, av_find_best_stream);
        TW_BIND(avformat, av_read_frame);
        TW_BIND(avformat, av_seek_frame);
        TW_BIND(avformat, av_guess_frame_rate);
        TW_BIND(avcodec, avcodec_alloc_context3);
        TW_BIND(avcodec, avcodec_parameters_to_context);
        TW_BIND(avcodec, avcodec_open2);
        TW_BIND(avcodec, avcodec_send_packet);
        TW_BIND(avcodec, avcodec_receive_frame);
        TW_BIND(avcodec, avcodec_free_context);
        TW_BIND(avcodec, avcodec_flush_buffers);
        TW_BIND(avcodec, av_packet_alloc);
        TW_BIND(avcodec, av_packet_free);
        TW_BIND(avcodec, av_packet_unref);
        TW_BIND(avutil, av_frame_alloc);
        TW_BIND(avutil, av_frame_free);
        TW_BIND(avutil, av_frame_unref);
        TW_BIND(avutil, av_frame_move_ref);
        TW_BIND(avutil, av_strerror);
        TW_BIND(avutil, av_log_set_level);
        TW_BIND(swscale, sws_getCachedContext);
        TW_BIND(swscale, sws_scale);
        TW_BIND(swscale, sws_freeContext);
#undef TW_BIND
        if (!bound) return nullptr;
        // Failures are reported by the caller, with the file's name.
        c.av_log_set_level(AV_LOG_QUIET);
        return &c;
    }();
    return calls;
}

}  // namespace

struct VideoDecoder::Impl {
    const AvCalls& av;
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

    explicit Impl(const AvCalls& calls) : av(calls) {}
    ~Impl() {
        av.sws_freeContext(scaler);
        av.av_packet_free(&packet);
        av.av_frame_free(&frame);
        av.av_frame_free(&shown);
        av.avcodec_free_context(&codec);
        av.avformat_close_input(&format);
    }
};

namespace {
std::string AvText(const AvCalls& av, int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, buf, sizeof buf);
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
    Close();
    const AvCalls* av = Av();
    if (!av) {
        error = "FFmpeg's libraries cannot be loaded";
        return false;
    }
    auto d = std::make_unique<Impl>(*av);
    int rc = av->avformat_open_input(&d->format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "cannot open: " + AvText(*av, rc);
        return false;
    }
    if ((rc = av->avformat_find_stream_info(d->format, nullptr)) < 0) {
        error = "no stream information: " + AvText(*av, rc);
        return false;
    }
    const AVCodec* codec = nullptr;
    d->stream = av->av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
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
    d->codec = av->avcodec_alloc_context3(codec);
    d->frame = av->av_frame_alloc();
    d->shown = av->av_frame_alloc();
    d->packet = av->av_packet_alloc();
    if (!d->codec || !d->frame || !d->shown || !d->packet ||
        av->avcodec_parameters_to_context(d->codec, st->codecpar) < 0) {
        error = "out of memory";
        return false;
    }
    d->codec->thread_count = 1;  // no pictures held back by frame threading: each is ready when due
    if ((rc = av->avcodec_open2(d->codec, codec, nullptr)) < 0) {
        error = "cannot start the decoder: " + AvText(*av, rc);
        return false;
    }
    d->timeBase = av_q2d(st->time_base);
    d->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    width_ = st->codecpar->width;
    height_ = st->codecpar->height;
    const AVRational rate = av->av_guess_frame_rate(d->format, st, nullptr);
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
        const int rc = d.av.avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) {
            const int64_t pts = d.frame->best_effort_timestamp;
            frameTime_ = pts != AV_NOPTS_VALUE ? double(pts - d.startPts) * d.timeBase : frameTime_ + 1.0 / frameRate_;
            return true;
        }
        if (rc != AVERROR(EAGAIN) || d.flushed) return false;
        const int read = d.av.av_read_frame(d.format, d.packet);
        if (read < 0) {
            d.av.avcodec_send_packet(d.codec, nullptr);
            d.flushed = true;
            continue;
        }
        if (d.packet->stream_index == d.stream)
            d.av.avcodec_send_packet(d.codec, d.packet);  // a damaged one is skipped
        d.av.av_packet_unref(d.packet);
    }
}

void VideoDecoder::Present() {
    if (!impl_ || !impl_->frame->data[0]) return;
    impl_->av.av_frame_unref(impl_->shown);
    impl_->av.av_frame_move_ref(impl_->shown, impl_->frame);
}

bool VideoDecoder::Convert(int w, int h, std::vector<uint8_t>& rgba) {
    if (!impl_ || w <= 0 || h <= 0 || !impl_->shown->data[0]) return false;
    Impl& d = *impl_;
    const AVFrame* f = d.shown;
    d.scaler = d.av.sws_getCachedContext(d.scaler, f->width, f->height, AVPixelFormat(f->format), w, h, AV_PIX_FMT_RGBA,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) return false;
    const int stride = w * 4;
    // The scaler's vector code writes past a row's end at some widths (540 does): it gets padded rows
    // and slack, never the texture's buffer.
    const int padded = (stride + 63) & ~63;
    d.scratch.resize(size_t(padded) * size_t(h) + 256);
    uint8_t* dst[4] = {d.scratch.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {padded, 0, 0, 0};
    if (d.av.sws_scale(d.scaler, f->data, f->linesize, 0, f->height, dst, dstStride) != h) return false;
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
    d.av.av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD);
    d.av.avcodec_flush_buffers(d.codec);
    d.flushed = false;
    frameTime_ = 0;
}

}  // namespace eng
