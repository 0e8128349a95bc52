/*
 * Draws a frame's list of camera passes and UI layers with OpenGL. Draw takes each pass through
 * DrawPass, which places the meshes in the world, gathers the visible ones into groups of
 * instances in one shared buffer, and draws the shadow map, the opaque groups, the transparent
 * groups and then the pass's labels and canvases. GPU copies of meshes and textures are cached by
 * address and dropped once their owners are gone. Init must succeed first. An optional worker
 * thread draws a shadow map for the next frame, and Draw waits for it before it touches any mesh.
 */
#include "host/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/render/Mesh.h"
#include "engine/ui/Texture2D.h"
#include "host/GlApi.h"
#include "host/GlyphAtlas.h"
#include "host/RenderTarget.h"
#include "shell/GameLog.h"

namespace host {

using eng::Matrix4x4;

namespace {

// Per instance: the model matrix, the colour and the flags, as vec4 attributes from location 2.
constexpr unsigned kInstanceVec4s = 6;
// 24 floats, 96 bytes: 16 for the model matrix, 4 for the colour, 4 for the flags. Gather writes
// them in this order, and the attribute locations in the shaders and PointInstances depend on it.
constexpr size_t kInstanceFloats = kInstanceVec4s * 4;
constexpr int kShadowMapSize = 1024;
constexpr size_t kMeshVertexFloats = 7;  // position, colour

// The four iModel attributes are the matrix's columns, in the order Gather copies them. vLocal
// passes on the untransformed position, from which the fragment shader cuts its round shapes:
// there a point 0.5 from the mesh's origin lies on the rim. The flags are flat, so that the tests
// against 0.5 see the instance's own values and no interpolation.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iFlags;  // unlit, soft quad, picture, 1 + a progress ring's share
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec4 vColor;
out vec4 vLight;
out vec2 vLocal;
flat out vec4 vFlags;
void main() {
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vColor = iColor * aColor;
    vLight = uLightViewProj * w;
    vLocal = aPos.xy;
    vFlags = iFlags;
    gl_Position = uViewProj * w;
}
)";

// Flat shading from the screen-space derivatives, a sky/ground ambient, the sun with its shadow map,
// tiles on the ground and fog towards the background colour, so that far things read as far.
const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
in vec4 vLight;
in vec2 vLocal;
flat in vec4 vFlags;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uEye;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uPicture;
out vec4 frag;

float Lit(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.0025 * (1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0));
    // One linear-filtered comparison: the hardware blends the four nearest texels.
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}

vec3 Fog(vec3 c) {
    float f = clamp((length(vWorld - uEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    return mix(c, uFogColor, f * 0.7);
}

void main() {
    vec4 base = vColor;
#ifndef OPAQUE
    if (vFlags.z > 0.5) {
        // The unlock preview: the camera's picture in a round bubble with a pale rim.
        float r = length(vLocal) * 2.0;
        if (r > 1.0) discard;
        vec4 pic = texture(uPicture, vLocal + 0.5);
        vec3 inside = mix(vec3(0.80, 0.92, 1.0), pic.rgb, pic.a);
        float rim = smoothstep(0.86, 0.90, r);
        frag = vec4(mix(inside, vec3(1.0), rim), base.a * mix(0.92, 1.0, rim));
        return;
    }
    if (vFlags.w > 0.5) {
        // A progress ring: filled clockwise from the top as far as its share, a faint track beyond.
        float r = length(vLocal) * 2.0;
        float w = fwidth(r);
        float band = smoothstep(1.0, 1.0 - w, r) * smoothstep(0.72 - w, 0.72, r);
        if (band <= 0.0) discard;
        float turn = fract(atan(vLocal.x, vLocal.y) / 6.2831853 + 1.0);
        float filled = turn < vFlags.w - 1.0 ? 1.0 : 0.0;
        frag = vec4(Fog(base.rgb), base.a * band * mix(0.3, 0.95, filled));
        return;
    }
    if (vFlags.y > 0.5) {
        float r = length(vLocal) * 2.0;
        if (r > 1.0) discard;
        frag = vec4(Fog(base.rgb), base.a * (1.0 - r * r));
        return;
    }
#endif
    if (vFlags.x > 0.5) { frag = base; return; }
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    vec3 rgb = base.rgb;
    if (n.y > 0.97 && abs(vWorld.y) < 0.08) {
        // Floor tiles two units wide: a faint checker and darker joints.
        vec2 cell = vWorld.xz * 0.5;
        vec2 g = abs(fract(cell) - 0.5);
        float w = max(fwidth(cell.x), fwidth(cell.y));
        float joint = smoothstep(0.5 - 0.02 - w, 0.5 - 0.02, max(g.x, g.y));
        float checker = mod(floor(cell.x) + floor(cell.y), 2.0);
        rgb *= (1.0 - 0.035 * checker) * (1.0 - 0.16 * joint);
    }
    float facing = dot(n, -uLightDir);
    float sun = facing > 0.0 ? facing * Lit(n) : 0.0;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 c = rgb * (ambient + uLightColor * sun);
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(l), c, 1.12);
    frag = vec4(Fog(c), base.a);
}
)";

// Uses the same locations as kMeshVertex for position and matrix, so the vertex arrays built by
// MeshFor serve both programs. The colour and flag attributes are simply not read.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0); }
)";

// Empty because the depth that the rasteriser writes is all a shadow map needs.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The attribute locations match the UiVertex layout set up in Init. uMatrix is the camera's matrix
// for world labels and PixelMatrix for canvases and overlays.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// With uMode 1 the red channel is a glyph's coverage and scales the alpha, since the atlas has one
// channel; otherwise the texture is tinted by the vertex colour. Graying comes after the tint, so
// a coloured vertex turns gray too, and alpha is kept.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;
uniform int uGray;
out vec4 frag;
void main() {
    vec4 t = texture(uTex, vUv);
    vec4 c = uMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
    if (uGray == 1) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    frag = c;
}
)";

// Returns 0 on failure, with the driver's log in `error` and the shader already deleted. On
// success the caller owns the shader.
unsigned Compile(GLenum type, const char* src, std::string& error) {
    unsigned s = gl::CreateShader(type);
    gl::ShaderSource(s, 1, &src, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ").append(log);
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 on failure and then leaves no GL object behind; `error` tells which stage failed.
unsigned Link(const char* vs, const char* fs, std::string& error) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    unsigned f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        gl::DeleteShader(v);
        return 0;
    }
    unsigned p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    // A shader deleted while attached is just marked, and goes when its program does. From here on
    // the program is the one object to look after, also when linking has failed.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ").append(log);
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

// MeshFor compares this with the stored hash and takes equal values to mean that the GPU copy is
// still right. Whatever the upload reads from a mesh must therefore be hashed here, or edits to it
// would not show.
uint64_t HashMesh(const eng::Mesh& m) {
    // Word by word: every mesh in view is hashed each frame, to notice edits in place.
    uint64_t h = 1469598103934665603ull;
    // Eight bytes at a time through memcpy, which needs no alignment, then the rest singly: 20
    // bytes go in as two words and four bytes.
    auto add = [&](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            h = (h ^ w) * 1099511628211ull;
        }
        for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    add(m.vertices.data(), m.vertices.size() * sizeof(eng::Vector3));
    add(m.triangles.data(), m.triangles.size() * sizeof(int));
    add(m.colors.data(), m.colors.size() * sizeof(eng::Color));
    // The arrays run into one stream, so their lengths are hashed as well; otherwise the same
    // bytes divided differently between them would give the same hash.
    const size_t n[3] = {m.vertices.size(), m.triangles.size(), m.colors.size()};
    add(n, sizeof n);
    // Multiplication carries upwards only, so the low bits have not seen the high bits of the
    // words; this folds them in.
    return h ^ (h >> 32);
}

/// Culls the back faces of instances drawn with `winding` (none for 0); `culling` is the state set.
void CullFor(int winding, int& culling) {
    if (winding == culling) return;
    // Equal values have returned above, so one switch at most is touched. From 0 to 1 culling is
    // enabled with GL_CW in front, from 1 to -1 just the front face changes, and from -1 to 0
    // culling is disabled. Callers start with `culling` at 0 and disable it again when they end
    // with another value.
    if (winding == 0) gl::Disable(GL_CULL_FACE);
    if (culling == 0) gl::Enable(GL_CULL_FACE);
    if (winding != 0) gl::FrontFace(winding > 0 ? GL_CW : GL_CCW);
    culling = winding;
}

/// Turns on the bound vertex array's instance attributes, one step per instance.
void EnableInstances() {
    // The enables and divisors are kept in the vertex array, so once per array is enough. The
    // pointers are still unset after this: PointInstances must run before the array is drawn.
    for (unsigned a = 2; a < 2 + kInstanceVec4s; ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribDivisor(a, 1);
    }
}

/// Points the bound vertex array's instance attributes at instance `first` of the bound buffer.
void PointInstances(size_t first) {
    // OpenGL 3.3 has no draw call with a first instance, so the pointers are moved instead. The
    // colour (a = 4) of instance 3 starts at byte 3 * 96 + 4 * 16 = 352. Each pointer remembers
    // the buffer bound to GL_ARRAY_BUFFER at this moment, so the instance buffer has to be bound
    // before the call.
    const size_t stride = kInstanceFloats * sizeof(float);
    for (unsigned a = 0; a < kInstanceVec4s; ++a)
        gl::VertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                reinterpret_cast<void*>(first * stride + a * 4 * sizeof(float)));
}

// Matrix4x4 is indexed column first, which is GL's own order, hence no transpose. The value goes
// to the program in use, so UseProgram comes before.
void Uniform(int loc, const Matrix4x4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, &m.m[0][0]); }
void Uniform(int loc, const eng::Vector3& p) {
    const float v[3] = {p.x, p.y, p.z};
    gl::Uniform3fv(loc, 1, v);
}

}  // namespace

/// Draws shadow maps on its own context in a thread of its own, one job at a time.
class GlRenderer::ShadowWorker {
public:
    /// Instances of one mesh, as in a Group, by the GL names both contexts share.
    struct Batch {
        unsigned vbo = 0, ibo = 0;
        int indices = 0;
        // `first` counts in the instance list of the whole pass, not in the job's shorter copy;
        // Draw subtracts the first batch's value.
        uint32_t first = 0, count = 0;
        int winding = 0;
    };
    // The instance data is copied, so the drawing thread may refill its own list at once. The
    // meshes are passed by buffer name, not copied, and must not be changed or deleted until Wait
    // returns.
    struct Job {
        std::vector<Batch> batches;
        std::vector<float> instances;  ///< kInstanceFloats each, from the first batch's first
        Matrix4x4 light;
        unsigned map = 0;  ///< the depth texture to draw
        int size = 0;
    };

    ~ShadowWorker() {
        {
            // Set under the lock, so that the worker cannot test the flag, miss the change and
            // then go to sleep for good.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // The thread works on this object's members, so it has to end before they do. It is not
        // joinable when Start was never called.
        if (thread_.joinable()) thread_.join();
    }

    // Both callbacks run on the new thread, where the context has to be current. The call blocks
    // until the worker has bound its context and linked its program. On false the thread ends by
    // itself and the reason is left in error_ for Wait to log.
    bool Start(std::function<bool()> bind, std::function<void()> unbind) {
        thread_ = std::thread([this, bind = std::move(bind), unbind = std::move(unbind)] { Run(bind, unbind); });
        std::unique_lock lock(mutex_);
        // started_ is set on success and on failure alike, so this wait ends either way.
        wake_.wait(lock, [&] { return started_; });
        return ready_;
    }
    /// Hands over the next job; the one before must be done (Wait).
    void Submit(Job job) {
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(job);
            pending_ = true;
        }
        // Both threads sleep on the one condition variable, each with its own predicate, so all
        // are woken and each checks for itself.
        wake_.notify_all();
    }
    /// Until the last job is drawn and finished, so that the other context may use its map; the
    /// worker's complaints are logged here, on the drawing thread.
    void Wait() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !pending_; });
        // The exchange empties error_, so a complaint is logged once. After a failed Start nothing
        // is pending, and a call to Wait gets here without blocking.
        if (!error_.empty()) RKGame::GameLog("host renderer").Error("{0}", std::exchange(error_, {}));
    }

private:
    void Run(const std::function<bool()>& bind, const std::function<void()>& unbind) {
        // This text stands if bind fails, because Link is then not called; otherwise Link replaces
        // it when it fails.
        std::string error = "its context cannot be made current";
        const bool bound = bind();
        // The worker links a program of its own. Uniforms are stored in the program object, so
        // with a shared one both threads would be setting the same light matrix.
        unsigned program = bound ? Link(kDepthVertex, kDepthFragment, error) : 0;
        {
            std::lock_guard lock(mutex_);
            started_ = true;
            ready_ = program != 0;
            if (!ready_) error_ = "shadows stay on the drawing thread: " + error;
        }
        wake_.notify_all();
        if (!program) {
            // The context is released only if it was bound, and no GL object needs deleting here
            // because Link cleans up after itself.
            if (bound) unbind();
            return;
        }
        const int light = gl::GetUniformLocation(program, "uLightViewProj");
        unsigned vbo = 0;
        gl::GenBuffers(1, &vbo);
        std::unordered_map<unsigned, unsigned> targets;  // map texture -> this context's framebuffer
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return pending_ || stop_; });
            // stop_ is tested before pending_ is acted on, so a job not yet begun is dropped when
            // the renderer goes away.
            if (stop_) break;
            lock.unlock();
            // Drawing runs without the lock, so the other thread is not held up. job_ stays put
            // meanwhile, because Submit may not be called again until pending_ is false.
            const bool drawn = Draw(job_, program, light, vbo, targets);
            lock.lock();
            if (!drawn) error_ = "the shadow thread cannot draw into its map";
            // Cleared after Draw has returned, and so after its Finish. If it were cleared
            // earlier, Wait could let the drawing thread read a half-drawn map or delete a mesh in
            // use.
            pending_ = false;
            lock.unlock();
            wake_.notify_all();
        }
        // These belong to this context, so they are deleted while it is still current, before
        // unbind.
        for (auto& [map, fbo] : targets) gl::DeleteFramebuffers(1, &fbo);
        gl::DeleteBuffers(1, &vbo);
        gl::DeleteProgram(program);
        unbind();
    }

    /// False when the map's framebuffer is incomplete (the map is then left as it was).
    static bool Draw(const Job& job, unsigned program, int light, unsigned vbo,
                     std::unordered_map<unsigned, unsigned>& targets) {
        // Framebuffers are not shared between contexts, so the first job for a map makes one here.
        // A new entry starts at 0, which means not made yet.
        unsigned& fbo = targets[job.map];
        if (!fbo) {
            bool complete = false;
            fbo = NewFramebuffer(0, job.map, complete);
            if (!complete) {
                gl::DeleteFramebuffers(1, &fbo);
                // Back to 0, so that the next job for this map tries again instead of drawing into
                // a deleted framebuffer.
                fbo = 0;
                return false;
            }
        }
        ShadowMap::BeginOn(fbo, job.size);
        // State belongs to a context, so the depth function that GlRenderer::Draw sets on the
        // other one has no effect here.
        gl::DepthFunc(GL_LEQUAL);
        gl::UseProgram(program);
        gl::UniformMatrix4fv(light, 1, GL_FALSE, &job.light.m[0][0]);
        gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(job.instances.size() * sizeof(float)), job.instances.data(),
                       GL_STREAM_DRAW);
        // Vertex arrays are not shared between contexts: one per batch, made for this job, so that none
        // outlives a mesh the other context deletes.
        std::vector<unsigned> vaos(job.batches.size());
        if (!vaos.empty()) gl::GenVertexArrays(GLsizei(vaos.size()), vaos.data());
        // The job's copy starts at the first batch's first instance. With batches that start at 10
        // and 25, base is 10 and the second one reads from instance 15 of the copy.
        const uint32_t base = job.batches.empty() ? 0 : job.batches.front().first;
        int culling = 0;
        for (size_t i = 0; i < job.batches.size(); ++i) {
            const Batch& b = job.batches[i];
            CullFor(b.winding, culling);
            gl::BindVertexArray(vaos[i]);
            // The array buffer is bound twice per batch, because each pointer keeps the buffer
            // bound when it is set: first the mesh for the positions, then the instances. The
            // index buffer binding is stored in the vertex array itself. The vertex colour stays
            // disabled, as the depth shader does not read it.
            gl::BindBuffer(GL_ARRAY_BUFFER, b.vbo);
            gl::EnableVertexAttribArray(0);
            gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GLsizei(kMeshVertexFloats * sizeof(float)), nullptr);
            gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
            gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
            EnableInstances();
            PointInstances(b.first - base);
            gl::DrawElementsInstanced(GL_TRIANGLES, b.indices, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        }
        // The next job starts again with `culling` at 0, so the context must match that.
        if (culling != 0) gl::Disable(GL_CULL_FACE);
        gl::BindVertexArray(0);
        if (!vaos.empty()) gl::DeleteVertexArrays(GLsizei(vaos.size()), vaos.data());
        ShadowMap::End();
        // Waits until the GPU is done, not merely until the commands are issued. Run reports the
        // job as finished right after this returns.
        gl::Finish();
        return true;
    }

    std::thread thread_;
    // Guards the flags and error_, and the handing over of job_; while pending_ is true, job_
    // belongs to the worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    // started_ means that Run knows whether it can work, and ready_ that it can. pending_ holds
    // from Submit until the map is finished, and stop_ asks the thread to end.
    bool started_ = false, ready_ = false, pending_ = false, stop_ = false;
    Job job_;
    std::string error_;  ///< to be logged by the drawing thread
};

// Maps pixels, with the origin at the bottom left, to clip space: for a width of 800, x = 0 gives
// -1, 400 gives 0 and 800 gives 1. A size of zero or less counts as 1, so a window without area
// does not divide by zero.
Matrix4x4 PixelMatrix(int width, int height) {
    Matrix4x4 m;
    m.m[0][0] = 2.0f / float(std::max(1, width));
    m.m[1][1] = 2.0f / float(std::max(1, height));
    m.m[2][2] = -1.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = -1.0f;
    return m;
}

// Defined here, where ShadowWorker is a complete type, as its owner worker_ needs.
GlRenderer::GlRenderer() = default;

// Must run with the renderer's context current. Names that are still 0 are skipped, so it also
// clears up after an Init that stopped halfway.
GlRenderer::~GlRenderer() {
    worker_.reset();                 // its context lets go of the shared objects first
    if (!gl::DeleteBuffers) return;  // never initialised
    if (drawn_) gl::DeleteSync(static_cast<GLsync>(drawn_));
    for (auto& [k, m] : meshes_) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_) gl::DeleteTextures(1, &t.id);
    if (white_) gl::DeleteTextures(1, &white_);
    if (atlasTex_) gl::DeleteTextures(1, &atlasTex_);
    if (uiVao_) gl::DeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) gl::DeleteBuffers(1, &uiVbo_);
    if (uiIbo_) gl::DeleteBuffers(1, &uiIbo_);
    if (meshProgram_) gl::DeleteProgram(meshProgram_);
    if (opaqueProgram_) gl::DeleteProgram(opaqueProgram_);
    if (uiProgram_) gl::DeleteProgram(uiProgram_);
    if (depthProgram_) gl::DeleteProgram(depthProgram_);
    if (instanceVbo_) gl::DeleteBuffers(1, &instanceVbo_);
}

// Needs a current context with the gl functions loaded. It returns false with `error` set as soon
// as a program fails to build; what was made by then is left for the destructor.
bool GlRenderer::Init(std::string& error) {
    meshProgram_ = Link(kMeshVertex, kMeshFragment, error);
    if (!meshProgram_) return false;
    // Opaque meshes never discard, so the rasteriser can test depth before it shades.
    std::string opaque = kMeshFragment;
    // GLSL wants #version first, so the define is put in just behind the first line. It removes
    // the picture, ring and soft branches together with their discards.
    opaque.insert(opaque.find('\n') + 1, "#define OPAQUE 1\n");
    opaqueProgram_ = Link(kMeshVertex, opaque.c_str(), error);
    if (!opaqueProgram_) return false;
    uiProgram_ = Link(kUiVertex, kUiFragment, error);
    if (!uiProgram_) return false;
    depthProgram_ = Link(kDepthVertex, kDepthFragment, error);
    if (!depthProgram_) return false;
    const struct {
        int* location;
        unsigned program;
        const char* name;
    } uniforms[] = {
        {&uDepthLightViewProj_, depthProgram_, "uLightViewProj"},
        {&uMatrix_, uiProgram_, "uMatrix"},
        {&uTex_, uiProgram_, "uTex"},
        {&uMode_, uiProgram_, "uMode"},
        {&uGray_, uiProgram_, "uGray"},
    };
    // Locations are looked up once and kept. A uniform that the linker has dropped, as can happen
    // to uPicture in the opaque program, gets -1, which glUniform calls ignore.
    for (const auto& u : uniforms) *u.location = gl::GetUniformLocation(u.program, u.name);
    for (auto [program, u] : {std::pair{meshProgram_, &meshUniforms_}, std::pair{opaqueProgram_, &opaqueUniforms_}}) {
        const std::pair<int*, const char*> names[] = {{&u->viewProj, "uViewProj"},
                                                      {&u->lightViewProj, "uLightViewProj"},
                                                      {&u->lightDir, "uLightDir"},
                                                      {&u->lightColor, "uLightColor"},
                                                      {&u->eye, "uEye"},
                                                      {&u->sky, "uSky"},
                                                      {&u->ground, "uGround"},
                                                      {&u->fogColor, "uFogColor"},
                                                      {&u->fog, "uFog"},
                                                      {&u->shadows, "uShadows"},
                                                      {&u->shadowMap, "uShadowMap"},
                                                      {&u->picture, "uPicture"}};
        for (const auto& [location, name] : names) *location = gl::GetUniformLocation(program, name);
    }
    gl::GenBuffers(1, &instanceVbo_);
    // This stays fixed; CullFor changes just the enable and which winding counts as the front.
    gl::CullFace(GL_BACK);
    // Without a shadow map the scene is drawn unshadowed rather than not at all.
    std::string shadowError;
    shadows_ = shadow_.Init(kShadowMapSize, shadowError);

    gl::GenVertexArrays(1, &uiVao_);
    gl::GenBuffers(1, &uiVbo_);
    gl::GenBuffers(1, &uiIbo_);
    // The attribute pointers and the index buffer binding are recorded in uiVao_ once. DrawLayer
    // then refills the same two buffers and needs no further setup.
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    gl::EnableVertexAttribArray(2);
    // Four bytes, normalised, so that 255 reaches the shader as 1.0.
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                            reinterpret_cast<void*>(offsetof(UiVertex, r)));
    gl::BindVertexArray(0);

    // Used where there is no texture: multiplying by white leaves the vertex colour as it is.
    const uint8_t white[4] = {255, 255, 255, 255};
    gl::GenTextures(1, &white_);
    gl::BindTexture(GL_TEXTURE_2D, white_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The addresses of the built-in meshes, by which MeshFor recognises them and spares them the
    // hash each frame. This relies on Primitive handing out the same objects every time.
    for (int i = 0; i < 6; ++i) primitives_.push_back(eng::Mesh::Primitive(eng::PrimitiveType(i)).get());
    return true;
}

// Returns the GPU copy, building it when it is new and rebuilding it when the contents have
// changed. `mesh` must not be null. Place and Gather keep the returned pointer for the pass, so
// entries may not move in memory when others are added.
GlRenderer::GpuMesh* GlRenderer::MeshFor(const std::shared_ptr<const eng::Mesh>& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && it->second.owner.expired()) {
        // Another mesh now lives at a freed one's address.
        gl::DeleteVertexArrays(1, &it->second.vao);
        gl::DeleteBuffers(1, &it->second.vbo);
        gl::DeleteBuffers(1, &it->second.ibo);
        meshes_.erase(it);
        it = meshes_.end();
    }
    const bool primitive = std::find(primitives_.begin(), primitives_.end(), mesh.get()) != primitives_.end();
    if (it != meshes_.end()) {
        // Meshes may be edited in place; compare the contents once a frame (built-ins never change).
        GpuMesh& g = it->second;
        // A mesh drawn a hundred times in a frame is hashed once. An edit made after the first
        // lookup therefore shows in the next frame.
        if (primitive || g.checked == frame_) return &g;
        g.checked = frame_;
        if (HashMesh(*mesh) == g.hash) return &g;
    }
    // Either a fresh entry with no GL names yet or the changed mesh's old one, whose names are
    // kept and refilled below.
    GpuMesh& g = meshes_[mesh.get()];
    g.owner = mesh;
    g.checked = frame_;
    g.hash = HashMesh(*mesh);
    if (!g.vao) {
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ibo);
    }
    struct V {
        float x, y, z, r, g, b, a;
    };
    static_assert(sizeof(V) == kMeshVertexFloats * sizeof(float));
    std::vector<V> verts;
    verts.reserve(mesh->vertices.size());
    // The bounds start inside out, so the first vertex sets both. An empty mesh leaves them so,
    // but its index count is 0 and Gather skips it.
    eng::Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const auto& p : mesh->vertices) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // One infinite bound makes the whole sum infinite or NaN, so a single test covers all six.
    const bool finite = std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z);
    // A box that cannot be trusted is made too big to be culled.
    g.center = finite ? (lo + hi) * 0.5f : eng::Vector3();
    g.half = finite ? (hi - lo) * 0.5f : eng::Vector3(1e30f, 1e30f, 1e30f);
    // Colours count only if there is one per vertex. Otherwise white is used, and the instance's
    // colour shows unchanged.
    const bool colored = mesh->colors.size() == mesh->vertices.size();
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const auto& p = mesh->vertices[i];
        const eng::Color c = colored ? mesh->colors[i] : eng::Color::white();
        verts.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a});
    }
    std::vector<uint32_t> idx;
    idx.reserve(mesh->triangles.size());
    const int n = mesh->vertexCount();
    // Indices left over at the end are ignored: eight of them make two triangles.
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        const int a = mesh->triangles[i], b = mesh->triangles[i + 1], c = mesh->triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a mesh edited out of range
        idx.insert(idx.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
    }
    g.count = int(idx.size());
    const Solid solid = SolidOf(mesh->vertices, idx);
    g.winding = solid.winding;
    // 36 indices are the 12 triangles of a plain box, so a mesh with no more than that would gain
    // nothing from being swapped for one. Gather uses this flag for small shadow casters.
    g.boxShadow = solid.fill > 0.8f && g.count > 36;

    // The vertex array is bound first because the index buffer binding goes into it. BufferData
    // gives the same names new storage, so a rebuilt mesh keeps its array valid. The instance
    // pointers are left to DrawGroups, since they differ with each draw.
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(3 * sizeof(float)));
    EnableInstances();
    gl::BindVertexArray(0);
    return &g;
}

// Gives the white texture for null. An upload binds the texture to the active unit, but a cache
// hit binds nothing, so the caller has to bind the result itself.
unsigned GlRenderer::TextureFor(const std::shared_ptr<eng::Texture2D>& texture) {
    if (!texture) return white_;
    auto it = textures_.find(texture.get());
    if (it != textures_.end() && it->second.owner.expired()) {
        gl::DeleteTextures(1, &it->second.id);
        textures_.erase(it);
        it = textures_.end();
    }
    if (it != textures_.end() && it->second.version == texture->version()) return it->second.id;
    GpuTexture& t = textures_[texture.get()];
    t.owner = texture;
    // Noted before the size check below, so a texture with too few bytes is not tried again until
    // its version changes.
    t.version = texture->version();
    // Pictures that change every frame (videos) keep their storage and only send new pixels.
    const bool sameSize = t.id && t.width == texture->width() && t.height == texture->height();
    if (!t.id) gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    auto data = texture->rawData();
    // A 2 x 2 picture needs 16 bytes. With fewer, GL would read past the end, so the upload is
    // left out and earlier contents remain.
    if (data.size() >= size_t(texture->width()) * texture->height() * 4) {
        if (sameSize)
            gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                              data.data());
        else
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                           GL_UNSIGNED_BYTE, data.data());
        // Recorded with an upload only, so that sameSize compares against storage that really
        // exists.
        t.width = texture->width();
        t.height = texture->height();
    }
    // No mipmaps are uploaded. GL's default minifying filter expects them, and the texture would
    // count as incomplete without this.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t.id;
}

// Leaves the atlas bound to the active unit whether or not it was uploaded. A change of version or
// size sends the whole atlas again.
unsigned GlRenderer::AtlasTexture(GlyphAtlas& atlas) {
    if (!atlasTex_) gl::GenTextures(1, &atlasTex_);
    gl::BindTexture(GL_TEXTURE_2D, atlasTex_);
    if (atlasVersion_ != atlas.version() || atlasSize_ != atlas.size()) {
        // Rows are one byte per pixel. GL's default of 4 would expect padding after each row whose
        // length is not a multiple of four, and the glyphs would come out sheared.
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                       atlas.pixels().data());
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasVersion_ = atlas.version();
        atlasSize_ = atlas.size();
    }
    return atlasTex_;
}

// Fills placed_, parallel to `draws`, and order_, the sequence in which Gather visits them. Both
// are overwritten on each call, so all Gathers for one list must be done before the next list is
// placed. Without byMesh the given order stands, which blending depends on.
void GlRenderer::Place(const std::vector<MeshDraw>& draws, bool byMesh) {
    placed_.resize(draws.size());
    order_.resize(draws.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        order_[i] = uint32_t(i);
        Placed& p = placed_[i];
        p.mesh = MeshFor(draws[i].mesh);
        if (!p.mesh) continue;
        const auto& m = draws[i].model.m;
        const eng::Vector3 c = p.mesh->center, h = p.mesh->half;
        p.center = draws[i].model.MultiplyPoint3x4(c);
        // The box's half extent through the matrix, per world axis.
        eng::Vector3 e;
        // Taking absolute values adds up how far each turned half axis reaches. A half size of (2,
        // 1, 1) turned 90 degrees about y gives (1, 1, 2).
        for (int col = 0; col < 3; ++col) {
            const float k = col == 0 ? h.x : col == 1 ? h.y : h.z;
            e.x += std::fabs(m[col][0]) * k;
            e.y += std::fabs(m[col][1]) * k;
            e.z += std::fabs(m[col][2]) * k;
        }
        // The sphere around that box: e = (1, 2, 2) gives a radius of 3. It may be larger than the
        // mesh but not smaller, so nothing visible is culled by it.
        p.radius = e.magnitude();
        // A mirroring matrix turns the faces' order around.
        const float det = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                          m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
                          m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
        // With a determinant of 0 the mesh is flattened and has no inside, so its faces are not
        // culled at all.
        p.winding = det > 0 ? p.mesh->winding : det < 0 ? -p.mesh->winding : 0;
        p.top = p.center.y + e.y;
        // Such a draw is given a huge sphere and top, so the tests in Gather keep it rather than
        // lose it.
        if (!std::isfinite(p.radius) || !std::isfinite(p.top)) p.radius = p.top = 1e30f;
    }
    if (!byMesh) return;
    // Brings draws of one mesh and winding together, so that Gather can join them into one
    // instanced call. The order of the addresses themselves carries no meaning.
    std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        if (placed_[a].mesh != placed_[b].mesh) return placed_[a].mesh < placed_[b].mesh;
        // Within a mesh the scene's order holds, but for what looks alike: of two faces at one
        // depth the later one shows.
        return placed_[a].winding < placed_[b].winding;
    });
    // Draws of one mesh in one colour (a pile's coins) go near to far, so that what lies behind fails
    // the depth test before it is shaded. Only such draws change places, so what shows is the same.
    NearFirstWithinAlikeRuns(
        order_,
        [&](uint32_t a, uint32_t b) {
            // soft and ring need no comparing: sorted lists are drawn with the opaque program,
            // which has no code for them. Mesh, winding and picture must match, because Gather
            // starts a new group when one of them changes.
            const MeshDraw &x = draws[a], &y = draws[b];
            return placed_[a].mesh == placed_[b].mesh && placed_[a].winding == placed_[b].winding &&
                   x.color == y.color && x.unlit == y.unlit && x.picture == y.picture;
        },
        [&](uint32_t i) { return draws[i].distance; });
}

// Works in two ways. With `receivers` null it collects what the camera's frustum sees; otherwise
// `frustum` is the light's, and it collects those casters whose shadows can fall into `receivers`.
// Instances are appended to instances_, which DrawPass clears once per pass, so that all its
// groups share one buffer.
void GlRenderer::Gather(const std::vector<MeshDraw>& draws, const Frustum& frustum, const Frustum* receivers,
                        std::vector<Group>& groups) {
    const bool castersOnly = receivers != nullptr;
    // Nothing under the floor's top can be seen in the shade of something that lies on it.
    constexpr float kGroundTop = 0.06f;
    constexpr float kSmall = 0.5f;  // world units; a coin is 0.35
    groups.clear();
    for (uint32_t i : order_) {
        const MeshDraw& d = draws[i];
        const Placed& p = placed_[i];
        GpuMesh* g = p.mesh;
        if (!g || g->count == 0) continue;
        if (castersOnly && (!d.casts || p.top < kGroundTop)) continue;
        if (!frustum.Sees(p.center, p.radius)) continue;
        // The map reaches beyond the view; a shadow that falls only outside it is not drawn.
        if (castersOnly && !ShadowFallsInView(*receivers, p.center, p.radius, lightDir_)) continue;
        Matrix4x4 model = d.model;
        int winding = p.winding;
        // In the shadow map a small solid that fills its box is its box, drawn with a tenth of the
        // triangles of a coin; bigger or hollow shapes keep their own outline.
        if (castersOnly && g->boxShadow && p.radius < kSmall && boxMesh_) {
            // The mesh's own winding cancels out and leaves the matrix's sign, to which the box's
            // winding is applied. If the mesh has -1 and a mirroring matrix made that 1, the
            // product is -1: mirrored, so the box's winding is reversed. A mesh with 0 stays
            // unculled.
            winding = p.winding * g->winding * boxMesh_->winding;
            const eng::Vector3 c = g->center, h = g->half, bc = boxMesh_->center, bh = boxMesh_->half;
            // Stretches the box to the mesh's bounds: a half size of (0.35, 0.05, 0.35) over a box
            // of half size 0.5 gives (0.7, 0.1, 0.7). The translation then moves the scaled box's
            // centre onto the mesh's centre, before the model matrix applies.
            const eng::Vector3 scale(h.x / bh.x, h.y / bh.y, h.z / bh.z);
            model = model * Matrix4x4::TRS(c - eng::Vector3(bc.x * scale.x, bc.y * scale.y, bc.z * scale.z),
                                           eng::Quaternion::identity(), scale);
            g = boxMesh_;
        }
        // An instance index, not a float offset: with 72 floats stored, the next one is instance
        // 3.
        const uint32_t index = uint32_t(instances_.size() / kInstanceFloats);
        // Only neighbours are joined, so a group's instances lie in one unbroken range. In a
        // transparent list this keeps the drawing order intact.
        if (groups.empty() || groups.back().mesh != g || groups.back().picture != d.picture ||
            groups.back().winding != winding)
            groups.push_back({g, index, 0, d.picture, 0, winding});
        Group& group = groups.back();
        ++group.count;
        // The largest member decides where DrawPass sorts the opaque group.
        group.size = std::max(group.size, p.radius);
        const float* m = &model.m[0][0];
        // The order must match locations 2 to 7 in kMeshVertex. A ring's share is stored plus one,
        // so that an empty ring still differs from none: 0 becomes 1, 0.25 becomes 1.25, and a
        // negative share becomes 0.
        instances_.insert(instances_.end(), m, m + 16);
        instances_.insert(instances_.end(),
                          {d.color.r, d.color.g, d.color.b, d.color.a, d.unlit ? 1.0f : 0.0f, d.soft ? 1.0f : 0.0f,
                           d.picture >= 0 ? 1.0f : 0.0f, d.ring >= 0 ? 1.0f + d.ring : 0.0f});
    }
}

// Expects the program, the depth and blend state and a filled instanceVbo_ to be set up by the
// caller. It serves the shadow map as well as the visible groups.
void GlRenderer::DrawGroups(const std::vector<Group>& groups, const FrameDrawList& list) {
    int culling = 0;
    for (const Group& g : groups) {
        CullFor(g.winding, culling);
        // Pictures go to unit 1, where uPicture looks, with white when the target is missing. Unit
        // 0 is made active again because the texture functions bind to whichever unit is current.
        if (g.picture >= 0) {
            RenderTarget* t =
                size_t(g.picture) < list.targets.size() ? TargetFor(list.targets[size_t(g.picture)]) : nullptr;
            gl::ActiveTexture(GL_TEXTURE1);
            gl::BindTexture(GL_TEXTURE_2D, t ? t->texture() : white_);
            gl::ActiveTexture(GL_TEXTURE0);
        }
        gl::BindVertexArray(g.mesh->vao);
        // One mesh's vertex array may serve several groups and passes, so its instance pointers
        // are set again for each draw, with this buffer bound.
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        PointInstances(g.first);
        gl::DrawElementsInstanced(GL_TRIANGLES, g.mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(g.count));
        // These totals include shadow draws made on this thread, but not those of the worker. The
        // triangle product is formed in 64 bits so that large scenes do not overflow.
        ++meshCalls_;
        meshInstances_ += int(g.count);
        meshTriangles_ += int64_t(g.count) * (g.mesh->count / 3);
    }
    if (culling != 0) gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(0);
}

// Makes the target on first use. If that fails the entry is removed, so the next request tries
// again and null is never kept in the table.
RenderTarget* GlRenderer::TargetFor(const std::string& name) {
    auto& t = targets_[name];
    if (!t) {
        t = std::make_unique<RenderTarget>();
        std::string error;
        if (!t->Init(kTargetSize, kTargetSize, error)) {
            RKGame::GameLog("host renderer").Error("{0} ({1})", error, name);
            targets_.erase(name);
            return nullptr;
        }
    }
    return t.get();
}

// Uniforms belong to a program, so the opaque and the mesh program each need the full set, in
// every pass.
void GlRenderer::UseMeshProgram(unsigned program, const MeshUniforms& u, const CameraPass& pass,
                                const Matrix4x4& viewProj, const Matrix4x4& lightViewProj, const eng::Vector3& eye,
                                float focus, bool shadowed, bool toTarget) {
    gl::UseProgram(program);
    Uniform(u.viewProj, viewProj);
    Uniform(u.lightViewProj, lightViewProj);
    Uniform(u.lightDir, lightDir_);
    // Warms and dims the light: pure white becomes about (0.62, 0.60, 0.56).
    Uniform(u.lightColor, eng::Vector3(lightColor_.r, lightColor_.g * 0.97f, lightColor_.b * 0.9f) * 0.62f);
    Uniform(u.eye, eye);
    Uniform(u.sky, eng::Vector3(0.54f, 0.58f, 0.66f));
    Uniform(u.ground, eng::Vector3(0.38f, 0.35f, 0.32f));
    Uniform(u.fogColor, eng::Vector3(pass.background.r, pass.background.g, pass.background.b));
    // Fog begins at the first distance and is full at the second. A camera 10 units up with
    // forward.y at -0.5 has a focus of 20, so its fog runs from 25 to 70. For a render target both
    // lie so far out that no fog is seen.
    const float fog[2] = {toTarget ? 1e5f : focus * 1.25f, toTarget ? 2e5f : focus * 3.5f};
    gl::Uniform2fv(u.fog, 1, fog);
    gl::Uniform1i(u.shadows, shadowed ? 1 : 0);
    // The units must agree with DrawGroups, which binds pictures to 1, and DrawPass, which binds
    // the shadow map to 2. They must also differ, since GL forbids two sampler types on one unit
    // in a draw.
    gl::Uniform1i(u.picture, 1);
    gl::Uniform1i(u.shadowMap, 2);
}

// Starts the worker and returns whether one is running. A second call changes nothing and leaves
// its callbacks unused. After a failure shadows are still drawn, on this thread.
bool GlRenderer::DrawShadowsAhead(std::function<bool()> bind, std::function<void()> unbind) {
    if (worker_ || !shadows_) return worker_ != nullptr;
    std::string error;
    for (ShadowMap& m : ahead_)
        if (!m.texture() && !m.Init(kShadowMapSize, error)) {
            RKGame::GameLog("host renderer").Error("shadows stay on the drawing thread: {0}", error);
            return false;
        }
    gl::Finish();  // the maps exist before the other context first draws into them
    auto worker = std::make_unique<ShadowWorker>();
    if (!worker->Start(std::move(bind), std::move(unbind))) {
        worker->Wait();  // logs why
        return false;
    }
    // Stored only once it is known to work, because DrawPass takes a set worker_ as leave to send
    // jobs.
    worker_ = std::move(worker);
    return true;
}

// Called at most once a frame, after Draw has waited for the worker and after DrawPass has
// gathered shadowGroups_.
void GlRenderer::SendShadowJob(const Matrix4x4& light) {
    // The map this job draws was read by the frame before; that frame's drawing must be over.
    if (drawn_) {
        auto sync = static_cast<GLsync>(drawn_);
        // Waits up to a second at a time and goes on while the time runs out; any other result, a
        // failure included, ends the loop. The flush bit sends the fence to the GPU, without which
        // it might not be reached.
        while (gl::ClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {}
        gl::DeleteSync(sync);
        drawn_ = nullptr;
    }
    ShadowWorker::Job job;
    for (const Group& g : shadowGroups_)
        job.batches.push_back({g.mesh->vbo, g.mesh->ibo, g.mesh->count, g.first, g.count, g.winding});
    if (!job.batches.empty()) {
        const ShadowWorker::Batch &a = job.batches.front(), &b = job.batches.back();
        // Gather appended the shadow groups one after another, so a single range covers them. If
        // the last one starts at 5 and holds 3, it ends at float 8 * 24 = 192.
        job.instances.assign(instances_.begin() + ptrdiff_t(a.first * kInstanceFloats),
                             instances_.begin() + ptrdiff_t((b.first + b.count) * kInstanceFloats));
    }
    job.light = light;
    job.map = ahead_[aheadNext_].texture();
    job.size = ahead_[aheadNext_].size();
    worker_->Submit(std::move(job));
    // The map has to be read with the matrix it was drawn with, so this is kept for the next
    // frame, when the camera may have moved.
    aheadLight_ = light;
    aheadFrame_ = frame_;
    // After the flip, 1 - aheadNext_ is the map just sent off and aheadNext_ the one to draw next.
    // One is read while the other is drawn.
    aheadNext_ = 1 - aheadNext_;
}

void GlRenderer::DrawPass(const CameraPass& pass, const FrameDrawList& list, GlyphAtlas& atlas, int width, int height) {
    RenderTarget* target = nullptr;
    // A pass whose target index is out of range, or whose target cannot be made, is skipped
    // completely.
    if (pass.target >= 0) {
        if (size_t(pass.target) >= list.targets.size() || !(target = TargetFor(list.targets[size_t(pass.target)])))
            return;
        target->Bind();
        target->used = true;
    }
    const eng::Rect& vp = pass.viewport;
    // The shake offset moves what is on the window; a target's picture stays still.
    const int vx = int(vp.x) + (target ? 0 : offX_), vy = int(vp.y) + (target ? 0 : offY_);
    const int vw = int(vp.width + 0.5f), vh = int(vp.height + 0.5f);
    gl::Viewport(vx, vy, vw, vh);
    // glClear ignores the viewport but respects the scissor, so this keeps the clear inside the
    // pass's own rectangle.
    gl::Scissor(vx, vy, vw, vh);
    GLbitfield clear = 0;
    if (pass.clear == eng::CameraClearFlags::SolidColor || pass.clear == eng::CameraClearFlags::Skybox) {
        // The window stays opaque; a render target keeps the background's alpha for what it is laid on.
        gl::ClearColor(pass.background.r, pass.background.g, pass.background.b, target ? pass.background.a : 1.0f);
        clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    } else if (pass.clear == eng::CameraClearFlags::Depth || target) {
        // A target's depth is cleared even if the pass asks for no clearing, so nothing left from
        // its last use hides the new picture.
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    // glClear obeys the depth mask, and the pass before left it off.
    gl::DepthMask(GL_TRUE);
    if (clear) gl::Clear(clear);

    const Matrix4x4 viewProj = pass.projection * pass.view;
    const Matrix4x4 cameraToWorld = pass.view.inverse();
    const eng::Vector3 eye = cameraToWorld.GetPosition();
    // Camera space faces -Z.
    const eng::Vector3 forward = (cameraToWorld.MultiplyPoint3x4({0, 0, -1}) - eye).normalized();

    // The ground under the middle of the view sets how far the fog starts.
    const float focus = forward.y < -0.05f ? std::min(200.0f, eye.y / -forward.y) : 40.0f;
    // Shadows are for passes on the window with something opaque in them.
    const bool shadowed = shadows_ && !target && !pass.opaque.empty();
    const Matrix4x4 lightViewProj =
        shadowed ? FitShadow(viewProj, lightDir_, focus * 2.5f, 4.0f, shadow_.size()) : Matrix4x4();
    const Frustum seen(viewProj);
    // Emptied once, then filled by up to three Gathers in turn: casters, opaque, transparent. The
    // casters come first because they use the same placement as the opaque draws, and the next
    // Place overwrites it.
    instances_.clear();
    Place(pass.opaque, true);
    if (shadowed) Gather(pass.opaque, Frustum(lightViewProj), &seen, shadowGroups_);
    Gather(pass.opaque, seen, nullptr, opaqueGroups_);
    // Small things first and the floors and walls last, so that hidden pixels fail the depth test
    // before they are shaded.
    std::stable_sort(opaqueGroups_.begin(), opaqueGroups_.end(),
                     [](const Group& a, const Group& b) { return a.size < b.size; });
    Place(pass.transparent, false);
    Gather(pass.transparent, seen, nullptr, transparentGroups_);
    // With nothing in view no shadow map is drawn and no job is sent; the labels and canvases
    // below still follow.
    if (!instances_.empty()) {
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(float)), instances_.data(),
                       GL_STREAM_DRAW);
        unsigned map = shadow_.texture();
        Matrix4x4 lookup = lightViewProj;
        // The worker draws the first shadowed pass's map of each frame for the next one.
        const bool ahead = shadowed && worker_ && aheadFrame_ != frame_;
        // The worker's map is used only if it was sent in the frame just before; after a gap, or
        // at the start, this pass draws its own. In frame 7 the first shadowed pass reads the map
        // sent in frame 6 and sends a new one; a second pass finds aheadFrame_ at 7 and uses
        // shadow_.
        if (ahead && aheadFrame_ != 0 && aheadFrame_ == frame_ - 1) {
            map = ahead_[1 - aheadNext_].texture();
            lookup = aheadLight_;
        } else if (shadowed) {
            shadow_.Begin();
            gl::UseProgram(depthProgram_);
            Uniform(uDepthLightViewProj_, lightViewProj);
            DrawGroups(shadowGroups_, list);
            ShadowMap::End();
            if (target) target->Bind();
            // The shadow map was drawn with a viewport of its own size, so the pass's rectangle is
            // set again.
            gl::Viewport(vx, vy, vw, vh);
            gl::Scissor(vx, vy, vw, vh);
        }
        // Comes after the map and matrix have been picked, because it replaces aheadLight_ and
        // flips aheadNext_.
        if (ahead) SendShadowJob(lightViewProj);
        gl::ActiveTexture(GL_TEXTURE2);
        gl::BindTexture(GL_TEXTURE_2D, shadows_ ? map : 0);
        gl::ActiveTexture(GL_TEXTURE0);

        gl::Enable(GL_DEPTH_TEST);
        gl::Disable(GL_BLEND);
        // `lookup` rather than lightViewProj, since the chosen map may be from the frame before.
        UseMeshProgram(opaqueProgram_, opaqueUniforms_, pass, viewProj, lookup, eye, focus, shadowed, target);
        DrawGroups(opaqueGroups_, list);
        gl::Enable(GL_BLEND);
        // Transparent things are still tested against the opaque depth but write none of their
        // own, so one does not hide another that is drawn after it.
        gl::DepthMask(GL_FALSE);
        if (!transparentGroups_.empty()) {
            UseMeshProgram(meshProgram_, meshUniforms_, pass, viewProj, lookup, eye, focus, shadowed, target);
            DrawGroups(transparentGroups_, list);
        }
    }
    // Repeated here so that the labels find the same state when no mesh was drawn. The depth test
    // stays on for them, so that walls can cover them.
    gl::Enable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    if (target) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        return;  // world labels and canvases stay on the window
    }
    DrawLayer(pass.labels, atlas, viewProj, width, height, &vp);
    gl::Disable(GL_DEPTH_TEST);
    // Canvases are laid out in window pixels, so they need the whole window as viewport. Passing
    // vp still clips them to the camera's rectangle.
    gl::Viewport(offX_, offY_, width, height);
    DrawLayer(pass.canvases, atlas, PixelMatrix(width, height), width, height, &vp);
}

// The caller sets the viewport, blending, depth test and scissor enable. `viewport` is the outer
// clip, with null for the whole window.
void GlRenderer::DrawLayer(const UiLayer& layer, GlyphAtlas& atlas, const Matrix4x4& matrix, int width, int height,
                           const eng::Rect* viewport) {
    if (layer.empty()) return;
    gl::UseProgram(uiProgram_);
    Uniform(uMatrix_, matrix);
    gl::Uniform1i(uTex_, 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(layer.vertices.size() * sizeof(UiVertex)), layer.vertices.data(),
                   GL_STREAM_DRAW);
    // The vertex array must be bound by now, because it holds the index buffer binding.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(layer.indices.size() * sizeof(uint32_t)), layer.indices.data(),
                   GL_STREAM_DRAW);
    for (const UiCommand& c : layer.commands) {
        if (c.indexCount == 0) continue;
        eng::Rect clip = viewport ? *viewport : eng::Rect(0, 0, float(width), float(height));
        if (c.clip) {
            // The overlap of both rectangles: an outer range of 0 to 800 and a clip of 700 to 900
            // leave 700 to 800. Without an overlap nothing would show, so the command is skipped.
            const float x0 = std::max(clip.xMin(), c.clipRect.xMin()), y0 = std::max(clip.yMin(), c.clipRect.yMin());
            const float x1 = std::min(clip.xMax(), c.clipRect.xMax()), y1 = std::min(clip.yMax(), c.clipRect.yMax());
            if (x1 <= x0 || y1 <= y0) continue;
            clip = eng::Rect::MinMax(x0, y0, x1, y1);
        }
        gl::Scissor(int(clip.x) + offX_, int(clip.y) + offY_, std::max(0, int(clip.width + 0.5f)),
                    std::max(0, int(clip.height + 0.5f)));
        // AtlasTexture also uploads glyphs added since the last use, so it is called here, right
        // before they are drawn.
        gl::BindTexture(GL_TEXTURE_2D, c.glyphs ? AtlasTexture(atlas) : TextureFor(c.texture));
        gl::Uniform1i(uMode_, c.glyphs ? 1 : 0);
        gl::Uniform1i(uGray_, c.gray ? 1 : 0);
        // GL takes the offset in bytes: a firstIndex of 6 becomes 24.
        gl::DrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(uintptr_t(c.firstIndex) * sizeof(uint32_t)));
    }
    gl::BindVertexArray(0);
}

void GlRenderer::Draw(const FrameDrawList& list, GlyphAtlas& atlas, int width, int height) {
    // Counted first, so that the marks of the last frame, `checked` in each mesh and aheadFrame_,
    // no longer equal it.
    ++frame_;
    // The worker reads meshes and draws a map this frame reads: it is done before either changes.
    if (worker_) worker_->Wait();
    Sweep();
    // Fetched after Sweep, which may have erased entries, and before any pass needs it for small
    // casters.
    boxMesh_ = MeshFor(eng::Mesh::Primitive(eng::PrimitiveType::Cube));
    offX_ = shakeX_;
    offY_ = shakeY_;
    lightDir_ = list.lightDirection.normalized();
    lightColor_ = list.lightColor * std::max(0.0f, list.lightIntensity);

    gl::Viewport(0, 0, width, height);
    // The scissor would confine the clear to the last rectangle used. The whole window must be
    // black, including strips that no pass covers or that the shake leaves bare.
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(0, 0, 0, 1);
    gl::ClearDepth(1.0);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_SCISSOR_TEST);
    // Alpha has factors of its own so that coverage adds up in render targets: half over half
    // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // With less-or-equal the later of two faces at one depth shows, which the stable sorts rely
    // on.
    gl::DepthFunc(GL_LEQUAL);

    meshCalls_ = meshInstances_ = 0;
    meshTriangles_ = 0;
    for (auto& [name, t] : targets_) t->used = false;
    for (const CameraPass& pass : list.passes) DrawPass(pass, list, atlas, width, height);
    // The passes leave their own viewport and depth state behind, so both are set anew for the
    // overlay, which covers the whole window.
    gl::Viewport(offX_, offY_, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    DrawLayer(list.overlay, atlas, PixelMatrix(width, height), width, height, nullptr);
    // Cleared so that a DrawOverlay after this is not shaken.
    offX_ = offY_ = 0;
    if (worker_) {
        // A fence still here belongs to a frame after which no job was sent. The new one comes
        // behind all of this frame's commands, so once it is passed the map read in this frame is
        // free to be drawn again.
        if (drawn_) gl::DeleteSync(static_cast<GLsync>(drawn_));
        drawn_ = gl::FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
}

// Draws on top of what is there without clearing. It sets the state it needs itself, so it does
// not depend on how Draw left things.
void GlRenderer::DrawOverlay(const UiLayer& layer, GlyphAtlas& atlas, int width, int height) {
    gl::Viewport(0, 0, width, height);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawLayer(layer, atlas, PixelMatrix(width, height), width, height, nullptr);
}

// Must not run while the worker has a job, since the job refers to these buffers by name. Without
// this, copies of dead meshes would stay until their address happened to be used again.
void GlRenderer::Sweep() {
    // GPU copies whose meshes and textures are gone.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            gl::DeleteVertexArrays(1, &it->second.vao);
            gl::DeleteBuffers(1, &it->second.vbo);
            gl::DeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            gl::DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns RGBA bytes with the bottom row first, as GL delivers them, from the framebuffer bound
// for reading. A width or height of zero or less gives an empty result.
std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) const {
    std::vector<uint8_t> px(size_t(std::max(0, width)) * std::max(0, height) * 4);
    if (px.empty()) return px;
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Blending also changes the alpha in the framebuffer; a picture of the window should be
    // opaque.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

bool GlRenderer::SavePng(int width, int height, const std::string& file) const {
    auto px = ReadPixels(width, height);
    eng::Texture2D tex(width, height);
    std::vector<eng::Color32> colors(size_t(std::max(0, width)) * std::max(0, height));
    // Relies on Color32 being four bytes in the order r, g, b, a. Both buffers are sized from the
    // same clamped width and height, so the copy fits.
    std::memcpy(colors.data(), px.data(), px.size());
    tex.SetPixels32(colors);
    auto png = tex.EncodeToPNG();
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // A file that could not be opened leaves the stream failed, so that gives false too, as does
    // an empty encoding.
    return !png.empty() && bool(f);
}

}  // namespace host
