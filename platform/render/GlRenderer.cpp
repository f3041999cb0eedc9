/*
 * Draws a finished FrameDrawList with OpenGL 3.3 or ES 3.0. Create compiles three programs (mesh,
 * quad, depth) and makes the shadow map, mesh buffers and quad buffers, all owned by one Impl.
 * Submit then uploads the frame's instances and quad vertices and walks the batches in list order:
 * shadow depth, meshes, then quads. Textures are uploaded on first use, cached by instance id and
 * dropped after going unused for a while. The calls need the GL context current, and ReadPixels
 * relies on the size kept by the last Submit.
 */
#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/image/Texture.h"
#include "platform/render/DriverAllocations.h"

namespace engine {
namespace {

// --- shaders ----------------------------------------------------------------------------------
// One source for both dialects: only the version line and default precisions differ.

constexpr const char* kDesktopPrelude = "#version 330 core\n";
// ES has no default precision for floats in fragment shaders nor for sampler2DShadow, so both must
// be stated or the shaders do not compile. The version line has to come first in the source, which
// is why the prelude goes before the body.
constexpr const char* kEsPrelude =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";

// Attribute locations 3 to 6 are the four vec4s of MeshInstance and must match PointInstances.
// Normals are divided by the scale before rotating so that they stay perpendicular under uneven
// scaling: with scale (2, 1, 1) the direction (1, 1, 0) becomes (0.5, 1, 0). Their length is
// restored in the fragment shader. The rotation reads its scalar part from w.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 i_position;
layout(location = 4) in vec4 i_rotation;
layout(location = 5) in vec4 i_scale;
layout(location = 6) in vec4 i_color;
uniform mat4 u_viewProjection;
uniform mat4 u_lightViewProjection;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_shadow;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 s = i_scale.xyz;
    // A flattened axis keeps a finite normal.
    vec3 safe = s + vec3(equal(s, vec3(0.0))) * 1e-6;
    v_normal = rotate(i_rotation, a_normal / safe);
    v_color = i_color;
    vec4 world = vec4(rotate(i_rotation, a_position * s) + i_position.xyz, 1.0);
    v_shadow = u_lightViewProjection * world;
    gl_Position = u_viewProjection * world;
}
)";

// The shadow pass places instances as the mesh pass does and writes depth only.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_position;
layout(location = 4) in vec4 i_rotation;
layout(location = 5) in vec4 i_scale;
uniform mat4 u_lightViewProjection;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    gl_Position = u_lightViewProjection * vec4(rotate(i_rotation, a_position * i_scale.xyz) + i_position.xyz, 1.0);
}
)";

// Depth is written by the rasterizer, so the body stays empty; the stage exists because Link
// builds each program from a vertex and a fragment shader.
constexpr const char* kDepthFragment = R"(
void main() {}
)";

constexpr const char* kMeshFragment = R"(
in vec3 v_normal;
in vec4 v_color;
in vec4 v_shadow;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform float u_shadowStrength;
uniform sampler2DShadow u_shadowMap;
layout(location = 0) out vec4 o_color;
float lit(vec3 n) {
    vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Slope-scaled bias against self-shadowing. The map filters linearly with comparison, so
    // one tap already blends the four nearest depth tests (a soft edge at no extra cost).
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, u_toLight), 0.0));
    float shade = texture(u_shadowMap, vec3(p.xy, p.z - bias));
    return 1.0 - u_shadowStrength * (1.0 - shade);
}
void main() {
    vec3 n = normalize(v_normal);
    float diffuse = max(dot(n, u_toLight), 0.0);
    if (u_shadowStrength > 0.0) diffuse *= lit(n);
    o_color = vec4(v_color.rgb * (u_ambient + u_lightColor * diffuse), v_color.a);
}
)";

// Serves world and overlay quads alike; Submit switches u_matrix between them. An integer output
// must be flat, so a triangle takes its slot from a single vertex and all corners of a quad need
// the same one.
constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in uint a_slot;
uniform mat4 u_matrix;
out vec2 v_uv;
out vec4 v_color;
flat out uint v_slot;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_slot = a_slot;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// Samplers cannot be indexed by a varying in ES 3.0, hence the chain. None of the textures has
// mipmaps, so sampling inside the branches needs no derivatives.
constexpr const char* kQuadFragment = R"(
in vec2 v_uv;
in vec4 v_color;
flat in uint v_slot;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 t = vec4(1.0);
    if (v_slot == 1u) t = texture(u_texture0, v_uv);
    else if (v_slot == 2u) t = texture(u_texture1, v_uv);
    else if (v_slot == 3u) t = texture(u_texture2, v_uv);
    else if (v_slot == 4u) t = texture(u_texture3, v_uv);
    o_color = t * v_color;
}
)";

// Returns the shader name, or 0 with the reason in `error` and the shader already deleted. `error`
// is left alone on success.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a linked program the caller must delete, or 0 with `error` set and nothing left behind.
GLuint Link(ShaderProgram program, bool gles, std::string& error) {
    GLuint vs =
        Compile(GL_VERTEX_SHADER, GlRenderer::ShaderSource(program, ShaderStage::Vertex, gles), error);
    if (!vs) return 0;
    GLuint fs =
        Compile(GL_FRAGMENT_SHADER, GlRenderer::ShaderSource(program, ShaderStage::Fragment, gles), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The shaders are still attached, so this marks them for deletion and GL frees them along with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// While a buffer is bound, GL reads these pointer parameters as byte offsets into it.
void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

}  // namespace

// Joins strings and makes no GL calls, so it works without a context. A program that is neither
// Mesh nor Quad gets the depth shaders.
std::string GlRenderer::ShaderSource(ShaderProgram program, ShaderStage stage, bool gles) {
    const bool vertex = stage == ShaderStage::Vertex;
    const char* body = program == ShaderProgram::Mesh   ? (vertex ? kMeshVertex : kMeshFragment)
                       : program == ShaderProgram::Quad ? (vertex ? kQuadVertex : kQuadFragment)
                                                        : (vertex ? kDepthVertex : kDepthFragment);
    return std::string(gles ? kEsPrelude : kDesktopPrelude) + body;
}

// Owns every GL object of the renderer. Names start at 0 and are filled in step by step by Create,
// so the destructor must cope with a half-built state.
struct GlRenderer::Impl {
    // The vertex array remembers the vertex and index buffers of the mesh; its instance pointers
    // are set again for each batch.
    struct MeshGpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    // `version` is the Texture's version at the last upload, and `lastUsed` the frame number at
    // which a batch last asked for it.
    struct TextureGpu {
        GLuint id = 0;
        std::uint32_t version = 0;
        std::uint64_t lastUsed = 0;
    };

    GLuint meshProgram = 0, quadProgram = 0, depthProgram = 0;
    // Location -1 is what GL returns for a uniform the linker dropped; setting it is silently
    // ignored.
    GLint uMeshViewProjection = -1, uToLight = -1, uLightColor = -1, uAmbient = -1;
    GLint uMeshLightViewProjection = -1, uShadowStrength = -1, uDepthLightViewProjection = -1;
    GLuint shadowFbo = 0, shadowMap = 0;
    GLint uQuadMatrix = -1;
    // Indexed by the value of PrimitiveMesh, so a new primitive needs a larger array here and more
    // buckets in FrameBuilder, which keeps two per mesh (7 × 2 = 14).
    std::array<MeshGpu, 7> meshes;
    GLuint instanceBuffer = 0;
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    std::size_t quadIndexCapacity = 0;  // quads the index buffer covers
    // One white pixel: multiplying by it leaves the vertex colour unchanged, so it can stand in
    // wherever a real texture is absent.
    GLuint whiteTexture = 0;
    // Keyed by id and holding no pointer to the Texture, so an entry can outlive its Texture until
    // EvictUnused removes it.
    std::unordered_map<InstanceId, TextureGpu> textures;
    std::uint64_t frame = 0;
    // Size of the last submitted frame, 0 before the first.
    int width = 0, height = 0;

    // GL ignores the name 0 in these delete calls, so this also cleans up when Create gives up
    // halfway.
    ~Impl() {
        for (auto& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        glDeleteBuffers(1, &instanceBuffer);
        glDeleteVertexArrays(1, &quadVao);
        glDeleteBuffers(1, &quadVbo);
        glDeleteBuffers(1, &quadIbo);
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
        glDeleteTextures(1, &whiteTexture);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowMap);
        glDeleteProgram(meshProgram);
        glDeleteProgram(quadProgram);
        glDeleteProgram(depthProgram);
    }

    // Makes the depth texture that the shadow pass renders into and the mesh shader samples. On
    // failure the objects stay in the Impl and go with it.
    bool MakeShadowMap(std::string& error) {
        glGenTextures(1, &shadowMap);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return a comparison instead of a depth: 1 where the reference is less
        // than or equal to the stored depth (lit), 0 where it is behind. The sampler2DShadow in
        // the mesh shader needs this mode.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
        // There is no colour attachment, so colour drawing and reading are switched off; desktop
        // GL 3.3 would otherwise call the framebuffer incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // Unbound before the status is examined, so both exits leave the default framebuffer
        // bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            error = "shadow map framebuffer incomplete (" + std::to_string(status) + ")";
            return false;
        }
        return true;
    }

    // Uploads each primitive once and enables the instance attributes, but gives them no pointers:
    // PointInstances must run before each draw.
    void MakeMeshes() {
        glGenBuffers(1, &instanceBuffer);
        for (std::size_t k = 0; k < meshes.size(); ++k) {
            const MeshData& data = GetPrimitiveMesh(static_cast<PrimitiveMesh>(k));
            MeshGpu& m = meshes[k];
            glGenVertexArrays(1, &m.vao);
            glBindVertexArray(m.vao);
            glGenBuffers(1, &m.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  Offset(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  Offset(offsetof(MeshVertex, normal)));
            glGenBuffers(1, &m.ibo);
            // The index buffer binding is stored in the bound vertex array, so this has to happen
            // while m.vao is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            m.indexCount = static_cast<GLsizei>(data.indices.size());
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            // Divisor 1 advances these attributes once per instance instead of once per vertex.
            for (GLuint a = 3; a <= 6; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
        }
        glBindVertexArray(0);
    }

    /// Points the instance attributes of the bound mesh array at instance `first`. GL 3.3 and
    /// ES 3.0 have no base-instance draws, so the offset goes into the pointers.
    void PointInstances(std::size_t first) {
        // Each pointer call captures the buffer bound at that moment, hence the bind first. An
        // instance takes 64 bytes, so first = 10 gives base 640, with the rotation at 656. Reading
        // four floats for position and scale takes in the unused padding, which the shaders
        // ignore.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const std::size_t base = first * sizeof(MeshInstance);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              Offset(base + offsetof(MeshInstance, position)));
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              Offset(base + offsetof(MeshInstance, rotation)));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              Offset(base + offsetof(MeshInstance, scale)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              Offset(base + offsetof(MeshInstance, color)));
    }

    // Builds the vertex array for quads and the white texture. The index buffer is bound but stays
    // empty until EnsureQuadIndices fills it.
    void MakeQuads() {
        glGenVertexArrays(1, &quadVao);
        glBindVertexArray(quadVao);
        glGenBuffers(1, &quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              Offset(offsetof(QuadVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, uv)));
        glEnableVertexAttribArray(2);
        // GL_TRUE scales the bytes to 0..1, so 255 arrives in the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                              Offset(offsetof(QuadVertex, color)));
        glEnableVertexAttribArray(3);
        // The integer variant keeps the slot a whole number for the shader's uint input; the plain
        // call would convert it to float.
        glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, sizeof(QuadVertex),
                               Offset(offsetof(QuadVertex, slot)));
        glGenBuffers(1, &quadIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBindVertexArray(0);

        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    /// Grows the shared index buffer (two triangles per quad) to cover `quads`; the quad array
    /// must be bound.
    void EnsureQuadIndices(std::size_t quads) {
        if (quads <= quadIndexCapacity) return;
        // Doubling from 4096 keeps regrowth rare: 5000 quads on the first call give 8192, which is
        // 49152 indices.
        std::size_t capacity = std::max<std::size_t>(quadIndexCapacity * 2, 4096);
        while (capacity < quads) capacity *= 2;
        std::vector<std::uint32_t> idx(capacity * 6);
        for (std::size_t q = 0; q < capacity; ++q) {
            // Quad 1 starts at vertex 4 and gets 4, 5, 6 and 4, 6, 7: corners run around the quad
            // and the triangles share the diagonal from the first to the third.
            const auto b = static_cast<std::uint32_t>(q * 4);
            const std::uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(tri, tri + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        // This target belongs to the bound vertex array; with another one bound, the data would go
        // into that array's index buffer.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
        quadIndexCapacity = capacity;
    }

    /// The GL texture of `t`, uploaded now when it is new or changed since its upload.
    GLuint TextureFor(const Texture* t, SubmitStats& stats) {
        // A null, empty or short-of-pixels texture is drawn white. The size test keeps
        // glTexImage2D from reading past the end of the pixel data.
        if (!t || t->Width() <= 0 || t->Height() <= 0 ||
            t->Pixels().size() <
                static_cast<std::size_t>(t->Width()) * static_cast<std::size_t>(t->Height()) * 4)
            return whiteTexture;
        // Creates an entry with id 0 on first sight, which the code below takes as not yet
        // uploaded.
        TextureGpu& g = textures[t->GetInstanceId()];
        // Stamped before the early return, so a texture that is merely reused also counts as in
        // use and is not evicted.
        g.lastUsed = frame;
        if (g.id && g.version == t->Version()) return g.id;
        if (!g.id) {
            glGenTextures(1, &g.id);
            glBindTexture(GL_TEXTURE_2D, g.id);
            // The default minifying filter expects mipmaps, and none are uploaded here; without
            // this line a larger texture would be incomplete and not sample properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            glBindTexture(GL_TEXTURE_2D, g.id);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Respecifies the whole image, so a texture may change its size between versions and keep
        // its GL name.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->Pixels().data());
        g.version = t->Version();
        ++stats.textureUploads;
        return g.id;
    }

    // Runs after the frame's draws. Textures used in this frame have an age of 0, and `lastUsed`
    // does not run ahead of `frame`, so the unsigned subtraction cannot wrap.
    void EvictUnused() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
GlRenderer::~GlRenderer() = default;

// Needs a current context of the dialect `gles` names. Each failure returns null with the reason
// in `error`, and dropping `impl` frees what was made so far.
std::unique_ptr<GlRenderer> GlRenderer::Create(bool gles, std::string& error) {
    ENGINE_DRIVER_ALLOCATIONS;
    auto impl = std::make_unique<Impl>();
    impl->meshProgram = Link(ShaderProgram::Mesh, gles, error);
    if (!impl->meshProgram) return nullptr;
    impl->quadProgram = Link(ShaderProgram::Quad, gles, error);
    if (!impl->quadProgram) return nullptr;
    impl->uMeshViewProjection = glGetUniformLocation(impl->meshProgram, "u_viewProjection");
    impl->uToLight = glGetUniformLocation(impl->meshProgram, "u_toLight");
    impl->uLightColor = glGetUniformLocation(impl->meshProgram, "u_lightColor");
    impl->uAmbient = glGetUniformLocation(impl->meshProgram, "u_ambient");
    impl->uQuadMatrix = glGetUniformLocation(impl->quadProgram, "u_matrix");
    impl->depthProgram = Link(ShaderProgram::Depth, gles, error);
    if (!impl->depthProgram) return nullptr;
    impl->uDepthLightViewProjection = glGetUniformLocation(impl->depthProgram, "u_lightViewProjection");
    impl->uMeshLightViewProjection = glGetUniformLocation(impl->meshProgram, "u_lightViewProjection");
    impl->uShadowStrength = glGetUniformLocation(impl->meshProgram, "u_shadowStrength");
    // glUniform calls act on the program in use, so each program is made current before its
    // samplers are assigned.
    glUseProgram(impl->meshProgram);
    // Quad textures take units 0 to 3 and the shadow map unit 4, so drawing quads does not disturb
    // its binding.
    glUniform1i(glGetUniformLocation(impl->meshProgram, "u_shadowMap"),
                kQuadTextureSlots);  // a unit of its own
    glUseProgram(0);
    if (!impl->MakeShadowMap(error)) return nullptr;
    glUseProgram(impl->quadProgram);
    for (int i = 0; i < kQuadTextureSlots; ++i)
        glUniform1i(glGetUniformLocation(impl->quadProgram, ("u_texture" + std::to_string(i)).c_str()), i);
    glUseProgram(0);
    impl->MakeMeshes();
    impl->MakeQuads();
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while making the renderer's buffers";
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

// Leaves the picture in the default framebuffer and does not present it. Each pass sets the depth,
// blend and culling state it needs, because the pass before may have left it different.
void GlRenderer::Submit(const FrameDrawList& f, SubmitStats& stats) {
    ENGINE_DRIVER_ALLOCATIONS;
    Impl& g = *m_impl;
    // Must advance before the first TextureFor call, which stamps textures with this number.
    ++g.frame;
    g.width = f.viewportWidth;
    g.height = f.viewportHeight;
    int calls = 0;

    const bool shadows = f.hasCamera && f.shadows && !f.instances.empty();
    if (f.hasCamera && !f.instances.empty()) {
        // One upload serves both the shadow and the mesh pass, which pick their ranges through
        // PointInstances.
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.instances.size() * sizeof(MeshInstance)),
                     f.instances.data(), GL_STREAM_DRAW);
    }
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        // glClear respects the depth mask; with it off, the old depths would survive.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);  // thin and open meshes (the plane) cast from either side
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths away from the light, more on steep slopes, in addition to the
        // bias in the mesh shader.
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(g.depthProgram);
        glUniformMatrix4fv(g.uDepthLightViewProjection, 1, GL_FALSE, f.lightViewProjection.m.data());
        for (const MeshBatch& b : f.meshBatches) {
            if (b.transparent) continue;
            const Impl::MeshGpu& m = g.meshes[static_cast<std::size_t>(b.mesh)];
            glBindVertexArray(m.vao);
            g.PointInstances(b.firstInstance);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.instanceCount));
            ++calls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The shadow pass leaves the viewport at the map's size, so it is set again here.
    glViewport(0, 0, f.viewportWidth, f.viewportHeight);
    glDepthMask(GL_TRUE);
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1
    // gives 0.5 + 1 × 0.5 = 1. With the colour factors it would be 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (f.hasCamera && !f.meshBatches.empty()) {
        glUseProgram(g.meshProgram);
        glUniformMatrix4fv(g.uMeshViewProjection, 1, GL_FALSE, f.viewProjection.m.data());
        glUniform3f(g.uToLight, f.toLight.x, f.toLight.y, f.toLight.z);
        glUniform3f(g.uLightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b);
        glUniform3f(g.uAmbient, f.ambientColor.r, f.ambientColor.g, f.ambientColor.b);
        glUniformMatrix4fv(g.uMeshLightViewProjection, 1, GL_FALSE, f.lightViewProjection.m.data());
        // Without a shadow pass this frame the map holds nothing current, and strength 0 keeps the
        // shader from reading it.
        glUniform1f(g.uShadowStrength, shadows ? f.shadowStrength : 0.0f);
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kQuadTextureSlots));
        glBindTexture(GL_TEXTURE_2D, g.shadowMap);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Camera space is left-handed (z forward), so front faces come out clockwise on screen.
        glFrontFace(GL_CW);
        // Drawn in list order. The state fits either kind of batch, but blending looks right only
        // if the opaque ones come first, as FrameDrawList lays down.
        for (const MeshBatch& b : f.meshBatches) {
            if (b.transparent) {
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            const Impl::MeshGpu& m = g.meshes[static_cast<std::size_t>(b.mesh)];
            glBindVertexArray(m.vao);
            // Changes the bound vertex array, so it has to follow the bind.
            g.PointInstances(b.firstInstance);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.instanceCount));
            ++calls;
        }
    }

    if (!f.quadBatches.empty()) {
        glUseProgram(g.quadProgram);
        // Bound before EnsureQuadIndices, which writes to this array's index buffer.
        glBindVertexArray(g.quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.quadVertices.size() * sizeof(QuadVertex)),
                     f.quadVertices.data(), GL_STREAM_DRAW);
        g.EnsureQuadIndices(f.QuadCount());
        glDisable(GL_CULL_FACE);  // interface triangles and radial fills come in either winding
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        // Matches neither pass, so the first batch sets the matrix and depth test.
        int pass = -1;
        for (const QuadBatch& b : f.quadBatches) {
            if (static_cast<int>(b.pass) != pass) {
                pass = static_cast<int>(b.pass);
                if (b.pass == QuadPass::World) {
                    // The pass is already recorded, so further world batches skip this block and
                    // are caught by the check after it.
                    if (!f.hasCamera) continue;
                    glEnable(GL_DEPTH_TEST);
                    glUniformMatrix4fv(g.uQuadMatrix, 1, GL_FALSE, f.viewProjection.m.data());
                } else {
                    glDisable(GL_DEPTH_TEST);
                    glUniformMatrix4fv(g.uQuadMatrix, 1, GL_FALSE, f.overlayProjection.m.data());
                }
            }
            if (b.pass == QuadPass::World && !f.hasCamera) continue;
            // All four units are bound for each batch; spare ones get white instead of a texture
            // left from an earlier batch. The unit is selected before TextureFor runs, because an
            // upload binds to the active unit.
            for (int i = 0; i < kQuadTextureSlots; ++i) {
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
                glBindTexture(GL_TEXTURE_2D,
                              i < b.textureCount
                                  ? g.TextureFor(b.textures[static_cast<std::size_t>(i)], stats)
                                  : g.whiteTexture);
            }
            // Six indices of four bytes per quad: a batch of 3 quads from quad 10 draws 18 indices
            // starting at byte 240.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           Offset(b.firstQuad * 6 * sizeof(std::uint32_t)));
            ++calls;
        }
        glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    g.EvictUnused();
    // Counts the draws made, so without a camera it can be lower than FrameDrawList::DrawCalls.
    // This field is overwritten each time, while textureUploads is added to and has to be reset by
    // the caller.
    stats.drawCalls = calls;
    stats.texturesResident = static_cast<int>(g.textures.size());
}

// Blocks until the GPU has completed all earlier commands.
void GlRenderer::Finish() const { glFinish(); }

// Returns the last submitted frame as RGBA rows, top row first. Call it before the buffers are
// swapped, as a swap leaves the back buffer undefined. On failure `rgba` is untouched, but width
// and height are already set.
bool GlRenderer::ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) const {
    width = m_impl->width;
    height = m_impl->height;
    if (width <= 0 || height <= 0) return false;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                       4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL delivers the bottom row first, so rows are copied in reverse: at height 3, output row 0
    // comes from row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row,
                    &rgba[static_cast<std::size_t>(y) * row]);
    return true;
}

}  // namespace engine
