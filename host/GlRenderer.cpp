#include "host/GlRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Mesh.h"
#include "engine/ui/Texture2D.h"
#include "host/GlApi.h"
#include "host/GlyphAtlas.h"

namespace host {

using eng::Matrix4x4;

namespace {

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

// Flat shading: the face normal from the screen-space derivatives, turned towards the eye.
const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uEye;
uniform int uUnlit;
out vec4 frag;
void main() {
    vec4 base = uColor * vColor;
    if (uUnlit == 1) { frag = base; return; }
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    frag = vec4(base.rgb * (vec3(0.5) + 0.55 * diffuse * uLightColor), base.a);
}
)";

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

uint64_t HashMesh(const eng::Mesh& m) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    add(m.vertices.data(), m.vertices.size() * sizeof(eng::Vector3));
    add(m.triangles.data(), m.triangles.size() * sizeof(int));
    add(m.colors.data(), m.colors.size() * sizeof(eng::Color));
    const size_t n[3] = {m.vertices.size(), m.triangles.size(), m.colors.size()};
    add(n, sizeof n);
    return h;
}

void Uniform(int loc, const Matrix4x4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, &m.m[0][0]); }
void Uniform(int loc, const eng::Color& c) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    gl::Uniform4fv(loc, 1, v);
}
void Uniform(int loc, const eng::Vector3& p) {
    const float v[3] = {p.x, p.y, p.z};
    gl::Uniform3fv(loc, 1, v);
}

}  // namespace

Matrix4x4 PixelMatrix(int width, int height) {
    Matrix4x4 m;
    m.m[0][0] = 2.0f / float(std::max(1, width));
    m.m[1][1] = 2.0f / float(std::max(1, height));
    m.m[2][2] = -1.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = -1.0f;
    return m;
}

GlRenderer::~GlRenderer() {
    if (!gl::DeleteBuffers) return;  // never initialised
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
    if (uiProgram_) gl::DeleteProgram(uiProgram_);
}

bool GlRenderer::Init(std::string& error) {
    meshProgram_ = Link(kMeshVertex, kMeshFragment, error);
    if (!meshProgram_) return false;
    uiProgram_ = Link(kUiVertex, kUiFragment, error);
    if (!uiProgram_) return false;
    uModel_ = gl::GetUniformLocation(meshProgram_, "uModel");
    uViewProj_ = gl::GetUniformLocation(meshProgram_, "uViewProj");
    uColor_ = gl::GetUniformLocation(meshProgram_, "uColor");
    uLightDir_ = gl::GetUniformLocation(meshProgram_, "uLightDir");
    uLightColor_ = gl::GetUniformLocation(meshProgram_, "uLightColor");
    uEye_ = gl::GetUniformLocation(meshProgram_, "uEye");
    uUnlit_ = gl::GetUniformLocation(meshProgram_, "uUnlit");
    uMatrix_ = gl::GetUniformLocation(uiProgram_, "uMatrix");
    uTex_ = gl::GetUniformLocation(uiProgram_, "uTex");
    uMode_ = gl::GetUniformLocation(uiProgram_, "uMode");
    uGray_ = gl::GetUniformLocation(uiProgram_, "uGray");

    gl::GenVertexArrays(1, &uiVao_);
    gl::GenBuffers(1, &uiVbo_);
    gl::GenBuffers(1, &uiIbo_);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, r)));
    gl::BindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    gl::GenTextures(1, &white_);
    gl::BindTexture(GL_TEXTURE_2D, white_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    for (int i = 0; i < 6; ++i) primitives_.push_back(eng::Mesh::Primitive(eng::PrimitiveType(i)).get());
    return true;
}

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
        if (primitive || g.checked == frame_) return &g;
        g.checked = frame_;
        if (HashMesh(*mesh) == g.hash) return &g;
    }
    GpuMesh& g = meshes_[mesh.get()];
    g.owner = mesh;
    g.checked = frame_;
    g.hash = HashMesh(*mesh);
    if (!g.vao) {
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ibo);
    }
    struct V { float x, y, z, r, g, b, a; };
    std::vector<V> verts;
    verts.reserve(mesh->vertices.size());
    const bool colored = mesh->colors.size() == mesh->vertices.size();
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const auto& p = mesh->vertices[i];
        const eng::Color c = colored ? mesh->colors[i] : eng::Color::white();
        verts.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a});
    }
    std::vector<uint32_t> idx;
    idx.reserve(mesh->triangles.size());
    const int n = mesh->vertexCount();
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        const int a = mesh->triangles[i], b = mesh->triangles[i + 1], c = mesh->triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a mesh edited out of range
        idx.insert(idx.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
    }
    g.count = int(idx.size());
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(3 * sizeof(float)));
    gl::BindVertexArray(0);
    return &g;
}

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
    t.version = texture->version();
    if (!t.id) gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    auto data = texture->rawData();
    if (data.size() >= size_t(texture->width()) * texture->height() * 4)
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       data.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t.id;
}

unsigned GlRenderer::AtlasTexture(GlyphAtlas& atlas) {
    if (!atlasTex_) gl::GenTextures(1, &atlasTex_);
    gl::BindTexture(GL_TEXTURE_2D, atlasTex_);
    if (atlasVersion_ != atlas.version() || atlasSize_ != atlas.size()) {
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

void GlRenderer::DrawMeshes(const std::vector<MeshDraw>& draws, const Matrix4x4& viewProj, const eng::Vector3& eye) {
    if (draws.empty()) return;
    gl::UseProgram(meshProgram_);
    Uniform(uViewProj_, viewProj);
    Uniform(uLightDir_, lightDir_);
    Uniform(uLightColor_, eng::Vector3(lightColor_.r, lightColor_.g, lightColor_.b));
    Uniform(uEye_, eye);
    for (const MeshDraw& d : draws) {
        GpuMesh* g = MeshFor(d.mesh);
        if (!g || g->count == 0) continue;
        Uniform(uModel_, d.model);
        Uniform(uColor_, d.color);
        gl::Uniform1i(uUnlit_, d.unlit ? 1 : 0);
        gl::BindVertexArray(g->vao);
        gl::DrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    }
    gl::BindVertexArray(0);
}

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
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(layer.indices.size() * sizeof(uint32_t)), layer.indices.data(),
                   GL_STREAM_DRAW);
    for (const UiCommand& c : layer.commands) {
        if (c.indexCount == 0) continue;
        eng::Rect clip = viewport ? *viewport : eng::Rect(0, 0, float(width), float(height));
        if (c.clip) {
            const float x0 = std::max(clip.xMin(), c.clipRect.xMin()), y0 = std::max(clip.yMin(), c.clipRect.yMin());
            const float x1 = std::min(clip.xMax(), c.clipRect.xMax()), y1 = std::min(clip.yMax(), c.clipRect.yMax());
            if (x1 <= x0 || y1 <= y0) continue;
            clip = eng::Rect::MinMax(x0, y0, x1, y1);
        }
        gl::Scissor(int(clip.x), int(clip.y), std::max(0, int(clip.width + 0.5f)), std::max(0, int(clip.height + 0.5f)));
        gl::BindTexture(GL_TEXTURE_2D, c.glyphs ? AtlasTexture(atlas) : TextureFor(c.texture));
        gl::Uniform1i(uMode_, c.glyphs ? 1 : 0);
        gl::Uniform1i(uGray_, c.gray ? 1 : 0);
        gl::DrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(uintptr_t(c.firstIndex) * sizeof(uint32_t)));
    }
    gl::BindVertexArray(0);
}

void GlRenderer::Draw(const FrameDrawList& list, GlyphAtlas& atlas, int width, int height) {
    ++frame_;
    lightDir_ = list.lightDirection.normalized();
    lightColor_ = list.lightColor * std::max(0.0f, list.lightIntensity);

    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(0, 0, 0, 1);
    gl::ClearDepth(1.0);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_SCISSOR_TEST);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthFunc(GL_LEQUAL);

    const Matrix4x4 pixels = PixelMatrix(width, height);
    for (const CameraPass& pass : list.passes) {
        const eng::Rect& vp = pass.viewport;
        gl::Viewport(int(vp.x), int(vp.y), int(vp.width + 0.5f), int(vp.height + 0.5f));
        gl::Scissor(int(vp.x), int(vp.y), int(vp.width + 0.5f), int(vp.height + 0.5f));
        GLbitfield clear = 0;
        if (pass.clear == eng::CameraClearFlags::SolidColor || pass.clear == eng::CameraClearFlags::Skybox) {
            gl::ClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
            clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        } else if (pass.clear == eng::CameraClearFlags::Depth) {
            clear |= GL_DEPTH_BUFFER_BIT;
        }
        gl::DepthMask(GL_TRUE);
        if (clear) gl::Clear(clear);

        const Matrix4x4 viewProj = pass.projection * pass.view;
        const eng::Vector3 eye = pass.view.inverse().GetPosition();
        gl::Enable(GL_DEPTH_TEST);
        gl::Disable(GL_BLEND);
        DrawMeshes(pass.opaque, viewProj, eye);
        gl::Enable(GL_BLEND);
        gl::DepthMask(GL_FALSE);
        DrawMeshes(pass.transparent, viewProj, eye);
        DrawLayer(pass.labels, atlas, viewProj, width, height, &vp);
        gl::Disable(GL_DEPTH_TEST);
        gl::Viewport(0, 0, width, height);
        DrawLayer(pass.canvases, atlas, pixels, width, height, &vp);
    }
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    DrawLayer(list.overlay, atlas, pixels, width, height, nullptr);
    Sweep();
}

void GlRenderer::DrawOverlay(const UiLayer& layer, GlyphAtlas& atlas, int width, int height) {
    gl::Viewport(0, 0, width, height);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawLayer(layer, atlas, PixelMatrix(width, height), width, height, nullptr);
}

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

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) const {
    std::vector<uint8_t> px(size_t(std::max(0, width)) * std::max(0, height) * 4);
    if (px.empty()) return px;
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

}  // namespace host
