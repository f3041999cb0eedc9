/*
 * Turns one frame's scene pointers into draw lists in a fixed order: camera and light values, mesh
 * batches, the shadow fit, world quads, then overlay quads. Later steps read what earlier ones
 * left behind: the camera axes kept in members drive depth sorting and camera-facing quads, and
 * the shadow fit reads back the instances that survived culling. Both quad passes append to one
 * vertex array, and the batches over it are ranges counted in quads, so a quad's slot must be
 * requested before its vertices are pushed. Without a camera, just the overlay is produced.
 */
#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiDrawList.h"

namespace engine {
namespace {

constexpr int kParticleTextureSize = 64;
// Must equal the number of primitive meshes, whose enum values index the tables from 0 to 6. The
// builder's bucket array holds twice as many entries, so the two sizes have to change together.
constexpr std::size_t kMeshKinds = 7;

std::unique_ptr<Texture> MakeParticleTexture() {
    auto t = std::make_unique<Texture>(kParticleTextureSize, kParticleTextureSize);
    t->SetName("particle disc");
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kParticleTextureSize * kParticleTextureSize * 4));
    const float half = kParticleTextureSize * 0.5f;
    for (int y = 0; y < kParticleTextureSize; ++y)
        for (int x = 0; x < kParticleTextureSize; ++x) {
            // Samples at pixel centres and scales to -1..1, so the disc is symmetric: with size
            // 64, x = 32 gives (32.5 - 32) / 32 = 0.0156 and x = 31 gives -0.0156.
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Distances beyond the rim clamp to zero, which leaves the corners of the square fully
            // transparent (d is about 1.39 there).
            const float a = math::Clamp01(1.0f - d);
            std::uint8_t* p = &px[static_cast<std::size_t>((y * kParticleTextureSize + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            // The square root lifts the linear falloff, so the disc stays fuller towards its rim:
            // d = 0.75 leaves a = 0.25, whose root 0.5 is stored as 128 instead of 64.
            p[3] = static_cast<std::uint8_t>(std::lround(255.0f * std::sqrt(a)));
        }
    t->SetPixels(kParticleTextureSize, kParticleTextureSize, std::move(px));
    return t;
}

/// Bounding sphere of a mesh at a placement: centre and radius (the box's half diagonal, scaled).
bool SphereVisible(const Frustum& f, Vec3 center, float radius) {
    // Rejects a sphere once it lies wholly behind one plane: distance -3 with radius 2 is out, -1
    // is kept. The test is conservative, as a sphere near a frustum corner can pass without being
    // visible.
    for (const Plane& p : f.planes)
        if (p.SignedDistance(center) < -radius) return false;
    return true;
}

// Expects the corners in the order bottom-left, bottom-right, top-right, top-left. A horizontal
// flip exchanges left with right along both edges and a vertical one exchanges bottom with top;
// with both set, the picture turns by 180 degrees.
std::array<Vec2, 4> FlipUvs(std::array<Vec2, 4> uv, bool flipX, bool flipY) {
    if (flipX) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flipY) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }
    return uv;
}

/// Colour to bytes, rounded to nearest; the hot path of every quad (no libm rounding call).
Color32 ToBytes(Color c) {
    // Adding 0.5 before the truncating cast does the rounding: 0.5 becomes 127.5 + 0.5 = 128, and
    // 1 becomes 255.5, cut to 255. Clamping first keeps the value within a byte's range.
    auto b = [](float v) { return static_cast<std::uint8_t>(math::Clamp01(v) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

/// Interface and sprite UVs have (0, 0) at the bottom-left of the picture; textures are
/// uploaded top row first, so v turns over.
Vec2 ToGl(Vec2 uv) { return {uv.x, 1.0f - uv.y}; }

}  // namespace

// The disc is made once and lives as long as the builder. Draw lists hold a plain pointer to it,
// so the builder must outlive their use.
FrameBuilder::FrameBuilder() : m_particleTexture(MakeParticleTexture()) {}
FrameBuilder::~FrameBuilder() = default;

void FrameBuilder::Build(const FrameSources& s, FrameDrawList& out) {
    // Must come first: the passes append to the lists, and the flags for camera and shadows are
    // just switched on later, never off.
    out.Clear();
    // A minimised or empty window still gets a viewport of at least one pixel each way.
    out.viewportWidth = std::max(1, static_cast<int>(s.viewport.x));
    out.viewportHeight = std::max(1, static_cast<int>(s.viewport.y));
    // Set outside the camera block because the overlay is drawn even when the scene has no camera.
    out.overlayProjection = Mat4::Orthographic(0, s.viewport.x, 0, s.viewport.y, -1, 1);
    out.clearColor = kDefaultClearColor;

    if (s.camera) {
        const Camera& cam = *s.camera;
        const Transform& t = cam.GetTransform();
        out.hasCamera = true;
        out.clearColor = cam.backgroundColor;
        out.cameraPosition = t.Position();
        const Quat r = t.Rotation();
        // These axes must be set before the mesh and world quad passes, which use forward for
        // depth and right and up for quads that face the camera.
        m_cameraForward = r * Vec3::Forward();
        m_cameraRight = r * Vec3::Right();
        m_cameraUp = r * Vec3::Up();
        out.view = Mat4::View(out.cameraPosition, r);
        const float aspect = s.viewport.x / std::max(1.0f, s.viewport.y);
        // Keeps the near plane in front of the eye and the far plane behind the near one, since
        // the projection needs a depth range that is not empty: near 0.3 with far 0.1 becomes 0.3
        // to 0.301.
        const float nearPlane = std::max(cam.nearPlane, 1e-3f);
        const float farPlane = std::max(cam.farPlane, nearPlane + 1e-3f);
        if (cam.orthographic) {
            // The orthographic size is half the visible height. Size 5 in a 1280 by 720 viewport
            // shows 10 units vertically and, with w = 5 * 1.78, about 17.8 across. The sign is
            // dropped and zero is lifted to a tiny value so that the box keeps some area.
            const float h = std::max(std::fabs(cam.orthographicSize), 1e-6f), w = h * aspect;
            out.projection = Mat4::Orthographic(-w, w, -h, h, nearPlane, farPlane);
        } else {
            out.projection =
                Mat4::Perspective(std::clamp(cam.fieldOfView, 1e-3f, 179.0f), aspect, nearPlane, farPlane);
        }
        out.viewProjection = out.projection * out.view;

        // Stays true when the scene has no light, so the built-in light below casts shadows as
        // well.
        bool shadows = true;
        if (s.light) {
            // A light shines along its forward axis, while the draw list stores the opposite
            // direction, from the scene to the light.
            out.toLight = -(s.light->GetTransform().Forward());
            // Intensity is multiplied into the colour here, so a backend gets one ready value. A
            // negative intensity counts as no light instead of subtracting from the ambient
            // colour.
            const float i = std::max(0.0f, s.light->intensity);
            out.lightColor = {s.light->color.r * i, s.light->color.g * i, s.light->color.b * i, 1};
            out.ambientColor = s.light->ambientColor;
            shadows = s.light->shadows;
            out.shadowStrength = math::Clamp01(s.light->shadowStrength);
        } else {
            out.toLight = Vec3{-0.35f, 0.85f, -0.4f}.Normalized();
            out.lightColor = {0.9f, 0.88f, 0.82f, 1};
            out.ambientColor = {0.38f, 0.40f, 0.46f, 1};
        }
        if (out.toLight == Vec3{}) out.toLight = Vec3::Up();  // a light with no direction shines down
        // The order matters: the shadow fit reads the instances and batches that the mesh pass has
        // just written.
        BuildMeshes(s, out);
        if (shadows) FitShadows(out);
        BuildWorldQuads(s, out);
    }
    BuildOverlay(s, out);
}

// Sorts the visible renderers into one bucket per mesh and transparency, then copies the buckets
// one after another into the instance array, a batch for each that is not empty. It dereferences
// the camera, so it may be called only when there is one.
void FrameBuilder::BuildMeshes(const FrameSources& s, FrameDrawList& out) {
    if (!s.meshes) return;
    for (auto& b : m_buckets) b.clear();
    // Bounds of each primitive, looked up once per frame rather than once per renderer.
    struct Bounds {
        Vec3 center, half;
        bool centered;
    };
    std::array<Bounds, kMeshKinds> bounds;
    for (std::size_t k = 0; k < kMeshKinds; ++k) {
        const MeshData& m = GetPrimitiveMesh(static_cast<PrimitiveMesh>(k));
        bounds[k] = {(m.boundsMin + m.boundsMax) * 0.5f, (m.boundsMax - m.boundsMin) * 0.5f, false};
        // A mesh centred on its own origin has its sphere centre at the instance position, which
        // saves a rotation for each renderer below.
        bounds[k].centered = bounds[k].center == Vec3{};
    }
    const Frustum frustum = s.camera->ViewFrustum();
    // Renderers and their objects lie all over the heap: each is asked for ahead of its turn
    // (the renderer a few steps before its object, whose address the renderer holds).
    constexpr std::size_t kAhead = 8;
    const std::vector<MeshRenderer*>& meshes = *s.meshes;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        // The renderer is fetched 16 steps ahead because the line that fetches its object, 8 steps
        // ahead, already has to read the renderer.
        if (i + 2 * kAhead < meshes.size()) __builtin_prefetch(meshes[i + 2 * kAhead]);
        if (i + kAhead < meshes.size()) {
            const char* t = reinterpret_cast<const char*>(&meshes[i + kAhead]->GetTransform());
            // Steps in 64 byte cache lines, as the object may span several.
            for (std::size_t at = 0; at < sizeof(Transform); at += 64) __builtin_prefetch(t + at);
        }
        const MeshRenderer* r = meshes[i];
        ++out.counts.meshRenderers;
        const auto kind = r->Kind();
        // Leaves out renderers without a known primitive and invisible ones. Written as a negated
        // comparison so that a NaN alpha is skipped too. They have already been counted as looked
        // at, but do not count as culled.
        if (!kind || !(r->color.a > 0)) continue;
        const Bounds& b = bounds[static_cast<std::size_t>(*kind)];
        const Transform& t = r->GetTransform();
        MeshInstance inst;
        inst.position = t.Position();
        inst.rotation = t.Rotation();
        inst.scale = t.LossyScale();
        inst.color = r->color;
        const Vec3 center =
            b.centered ? inst.position : inst.position + inst.rotation * Vec3::Scale(b.center, inst.scale);
        // Rotation does not change the length of the half diagonal, and neither does a mirrored
        // scale. Half sizes of 0.5 with scale (2, 1, 1) give (1, 0.5, 0.5) and a radius of about
        // 1.22.
        const float radius = Vec3::Scale(b.half, inst.scale).Length();
        if (!SphereVisible(frustum, center, radius)) {
            ++out.counts.meshesCulled;
            continue;
        }
        const bool transparent = inst.color.a < 1;
        // Opaque buckets fill the first seven places and transparent ones the next seven: kind 2
        // goes to 2 or 9, and 9 % 7 gives the kind back when the batch is made. Walking the
        // buckets in order therefore puts opaque batches first.
        m_buckets[static_cast<std::size_t>(*kind) + (transparent ? kMeshKinds : 0)].push_back(inst);
    }
    for (std::size_t b = 0; b < m_buckets.size(); ++b) {
        auto& bucket = m_buckets[b];
        if (bucket.empty()) continue;
        const bool transparent = b >= kMeshKinds;
        if (transparent) {
            // Back to front within the batch; batches of different meshes are not interleaved.
            m_sortScratch.clear();
            for (const MeshInstance& i : bucket)
                m_sortScratch.emplace_back(Vec3::Dot(i.position - out.cameraPosition, m_cameraForward), i);
            // Stable, so instances at equal depth keep the order of the renderer list and do not
            // swap places from frame to frame while that order holds.
            std::stable_sort(m_sortScratch.begin(), m_sortScratch.end(),
                             [](const auto& a, const auto& c) { return a.first > c.first; });
            for (std::size_t i = 0; i < bucket.size(); ++i) bucket[i] = m_sortScratch[i].second;
        }
        MeshBatch batch;
        batch.mesh = static_cast<PrimitiveMesh>(b % kMeshKinds);
        batch.transparent = transparent;
        // Read before the instances are appended, while the array's size is still the start of
        // this batch.
        batch.firstInstance = out.instances.size();
        batch.instanceCount = bucket.size();
        out.instances.insert(out.instances.end(), bucket.begin(), bucket.end());
        out.meshBatches.push_back(batch);
    }
}

void FrameBuilder::FitShadows(FrameDrawList& out) {
    // The light's projection is orthographic along its direction, so a shadow lies in the same
    // map position as its caster: the map's sides need to cover the casters only, and flat ones
    // (ground planes and tiles, which shadow hardly anything) are left out of that so the map's
    // pixels go to what casts visible shadows. Depth covers every mesh, and is pulled back
    // towards the light for casters out of view.
    const Quat lightRotation = Quat::LookRotation(-out.toLight);
    const Vec3 ax = lightRotation * Vec3::Right(), ay = lightRotation * Vec3::Up(),
               az = lightRotation * Vec3::Forward();
    // The box starts inside out, so the first sphere replaces both ends.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    float near = 1e30f, far = -1e30f;
    bool casters = false, any = false;
    for (const MeshBatch& b : out.meshBatches) {
        const MeshData& mesh = GetPrimitiveMesh(b.mesh);
        const Vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
        const Vec3 mid = (mesh.boundsMax + mesh.boundsMin) * 0.5f;
        const bool centered = mid == Vec3{};
        for (std::size_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
            const MeshInstance& inst = out.instances[i];
            const Vec3 extent = Vec3::Scale(half, inst.scale);
            const Vec3 w =
                centered ? inst.position : inst.position + inst.rotation * Vec3::Scale(mid, inst.scale);
            // The dot products measure from the world origin along the light's axes; z grows in
            // the direction the light shines.
            const Vec3 c{Vec3::Dot(w, ax), Vec3::Dot(w, ay), Vec3::Dot(w, az)};  // in light space
            const float r = extent.Length();
            // Depth is widened before the flat and transparent instances are skipped, so a ground
            // plane still falls inside the map's depth range and can receive shadows.
            near = std::min(near, c.z - r);
            far = std::max(far, c.z + r);
            any = true;
            // Plate-like: the thinnest side is small against the middle one (a beam is not flat).
            const float ex = std::fabs(extent.x), ey = std::fabs(extent.y), ez = std::fabs(extent.z);
            const float thinnest = std::min({ex, ey, ez});
            // The sum less the smallest and the largest leaves the middle one. A floor with
            // extents (5, 0.1, 5) has middle 5, and 0.1 is below 0.25, so it is flat; a beam of
            // (0.1, 0.1, 5) has middle 0.1 and is not.
            const float middle = ex + ey + ez - thinnest - std::max({ex, ey, ez});
            const bool flat = thinnest < 0.05f * middle;
            if (b.transparent || flat) continue;
            lo = {std::min(lo.x, c.x - r), std::min(lo.y, c.y - r)};
            hi = {std::max(hi.x, c.x + r), std::max(hi.y, c.y + r)};
            casters = true;
        }
    }
    // With nothing to cast, the box is still inside out and no projection can be made from it;
    // shadows stay off, as clearing the list left them.
    if (!any || !casters) return;
    constexpr float kPullBack = 20;  // world units towards the light for casters out of view
    // The view is placed at the world origin to match the light-space coordinates measured above,
    // so the box can be used as the projection's bounds unchanged.
    out.lightViewProjection = Mat4::Orthographic(lo.x, hi.x, lo.y, hi.y, near - kPullBack, far + 0.01f) *
                              Mat4::View({}, lightRotation);
    out.shadows = true;
}

// Call it before pushing the quad's vertices: a new batch starts at the current quad count.
// Returned slots start at 1, so the fifth distinct texture in a batch of four opens another batch
// and gets slot 1 there.
std::uint8_t FrameBuilder::SlotFor(FrameDrawList& out, QuadPass pass, const Texture* texture) {
    QuadBatch* b = out.quadBatches.empty() ? nullptr : &out.quadBatches.back();
    const std::size_t quads = out.QuadCount();
    auto open = [&] {
        // Fixes the previous batch's length before the next one is added. Adding may move the
        // array, hence the fresh pointer returned to the caller.
        CloseBatch(out);
        QuadBatch nb;
        nb.pass = pass;
        nb.firstQuad = quads;
        out.quadBatches.push_back(nb);
        return &out.quadBatches.back();
    };
    if (!b || b->pass != pass) b = open();
    // An untextured quad needs no slot, so it joins the current batch even when its textures are
    // full.
    if (!texture) return 0;
    for (int i = 0; i < b->textureCount; ++i)
        if (b->textures[static_cast<std::size_t>(i)] == texture) return static_cast<std::uint8_t>(i + 1);
    if (b->textureCount == kQuadTextureSlots) b = open();
    b->textures[static_cast<std::size_t>(b->textureCount++)] = texture;
    return static_cast<std::uint8_t>(b->textureCount);
}

// Derives the length from the quads added since the batch began: a start of 10 and a total of 25
// give 15. Closing again without new quads gives the same result. An empty batch, left for
// instance by a system whose particles were all skipped, is removed so that it costs no draw call.
void FrameBuilder::CloseBatch(FrameDrawList& out) {
    if (out.quadBatches.empty()) return;
    QuadBatch& b = out.quadBatches.back();
    b.quadCount = out.QuadCount() - b.firstQuad;
    if (b.quadCount == 0) out.quadBatches.pop_back();
}

namespace {
void PushQuad(std::vector<QuadVertex>& v, const std::array<Vec3, 4>& corners, const std::array<Vec2, 4>& uvs,
              Color32 c, std::uint8_t slot) {
    // Appends exactly four vertices, the unit that quad counts and batch ranges rely on. The
    // pointer is taken after the resize, which may move the storage.
    const std::size_t at = v.size();
    v.resize(at + 4);
    QuadVertex* q = &v[at];
    for (std::size_t i = 0; i < 4; ++i) {
        q[i].position = corners[i];
        q[i].uv = uvs[i];
        q[i].color = c;
        q[i].slot = slot;
    }
}
}  // namespace

// Gathers sprites, particle systems and canvas batches into one list, sorts it, then emits the
// quads in that order, so the three kinds can blend over one another correctly by depth. Needs a
// camera, and the camera axes already set.
void FrameBuilder::BuildWorldQuads(const FrameSources& s, FrameDrawList& out) {
    m_items.clear();
    const Vec3 eye = out.cameraPosition;
    const Frustum frustum = s.camera->ViewFrustum();
    auto depthOf = [&](Vec3 p) { return Vec3::Dot(p - eye, m_cameraForward); };

    if (s.sprites)
        for (std::size_t i = 0; i < s.sprites->size(); ++i) {
            const SpriteRenderer& r = *(*s.sprites)[i];
            const Sprite* sprite = r.sprite.Get();
            if (!sprite || !(r.color.a > 0)) continue;
            const Transform& t = r.GetTransform();
            const Vec3 scale = t.LossyScale();
            const Vec2 size = sprite->WorldSize();
            // Uses the full diagonal, not half of it: the position is the pivot, which may sit on
            // a corner, and the opposite corner is then a whole diagonal away.
            const float radius = Vec2{size.x * scale.x, size.y * scale.y}.Length();
            if (!SphereVisible(frustum, t.Position(), radius)) {
                ++out.counts.spritesCulled;
                continue;
            }
            m_items.push_back({depthOf(t.Position()), r.sortingOrder, 0, i});
        }
    if (s.particles)
        for (std::size_t i = 0; i < s.particles->size(); ++i)
            if ((*s.particles)[i]->ParticleCount() > 0)
                m_items.push_back({depthOf((*s.particles)[i]->GetTransform().Position()), 0, 1, i});
    if (s.ui)
        for (std::size_t i = 0; i < s.ui->batches.size(); ++i) {
            const UiDrawBatch& b = s.ui->batches[i];
            if (!b.worldSpace || b.quadCount == 0) continue;
            // The first corner of the first quad stands for the depth of the whole batch, which is
            // why empty batches are skipped above. The batch's sort order competes directly with
            // that of sprites.
            m_items.push_back({depthOf(s.ui->quads[b.firstQuad].corners[0]), b.sortOrder, 2, i});
        }
    SortWorldItems();

    std::vector<QuadVertex>& v = out.quadVertices;
    for (const WorldItem& item : m_items) {
        if (item.kind == 0) {
            const SpriteRenderer& r = *(*s.sprites)[item.index];
            const Sprite& sprite = *r.sprite.Get();
            const Texture* tex = sprite.texture.Get();
            const Transform& t = r.GetTransform();
            const Vec3 scale = t.LossyScale();
            const Vec2 size = sprite.WorldSize();
            Vec3 ux, uy;
            if (r.billboard) {
                ux = m_cameraRight;
                uy = m_cameraUp;
            } else {
                // The face looks along -z: seen from a camera looking along +z, +x is to the right.
                const Quat q = t.Rotation();
                ux = q * Vec3::Right();
                uy = q * Vec3::Up();
            }
            // From here the axes span the sprite's full width and height, so the corners are plain
            // sums of them.
            ux *= size.x * scale.x;
            uy *= size.y * scale.y;
            // Steps back from the pivot to the bottom-left corner: a 2 by 2 sprite with pivot
            // (0.5, 0.5) starts one unit left of and one below its position.
            const Vec3 o = t.Position() - ux * sprite.pivot.x - uy * sprite.pivot.y;
            std::array<Vec2, 4> uv{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};
            if (tex && tex->Width() > 0 && tex->Height() > 0) {
                const float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
                // The rectangle is in texture pixels: x = 32 and width = 32 in a 128 pixel wide
                // texture give u from 0.25 to 0.5.
                const float u0 = sprite.rect.x / w, u1 = (sprite.rect.x + sprite.rect.width) / w;
                const float v0 = sprite.rect.y / h, v1 = (sprite.rect.y + sprite.rect.height) / h;
                uv = {Vec2{u0, v0}, Vec2{u1, v0}, Vec2{u1, v1}, Vec2{u0, v1}};
            }
            uv = FlipUvs(uv, r.flipX, r.flipY);
            for (auto& u : uv) u = ToGl(u);
            const std::uint8_t slot = SlotFor(out, QuadPass::World, tex);
            PushQuad(v, {o, o + ux, o + ux + uy, o + uy}, uv, ToBytes(r.color), slot);
            ++out.counts.sprites;
        } else if (item.kind == 1) {
            const ParticleSystem& p = *(*s.particles)[item.index];
            // One request serves the whole system, as nothing else can open a batch before its
            // particles are pushed.
            const std::uint8_t slot = SlotFor(out, QuadPass::World, m_particleTexture.get());
            // Already in the texture's top-first convention, so these do not go through the v
            // flip.
            const std::array<Vec2, 4> uv{Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}};
            for (const Particle& part : p.Particles()) {
                if (!(part.color.a > 0) || !(part.size > 0)) continue;
                // Half the size to either side, along the camera's axes: particles are centred on
                // their position and face the camera.
                const Vec3 hx = m_cameraRight * (part.size * 0.5f), hy = m_cameraUp * (part.size * 0.5f);
                const Vec3 c = part.position;
                PushQuad(v, {c - hx - hy, c + hx - hy, c + hx + hy, c - hx + hy}, uv, ToBytes(part.color),
                         slot);
                ++out.counts.particles;
            }
        } else {
            const UiDrawBatch& b = s.ui->batches[item.index];
            for (std::size_t q = b.firstQuad; q < b.firstQuad + b.quadCount; ++q) {
                const UiQuad& quad = s.ui->quads[q];
                // Asked for each quad because textures can change within a canvas batch, which may
                // thus be split over several quad batches.
                const std::uint8_t slot = SlotFor(out, QuadPass::World, quad.texture);
                PushQuad(v, quad.corners,
                         {ToGl(quad.uvs[0]), ToGl(quad.uvs[1]), ToGl(quad.uvs[2]), ToGl(quad.uvs[3])},
                         ToBytes(quad.color), slot);
                ++out.counts.worldUiQuads;
            }
        }
    }
    CloseBatch(out);
}

void FrameBuilder::SortWorldItems() {
    // Sorting order first, then back to front (blended surfaces over what is behind them). A
    // least-significant-digit radix sort on one key per item: the order's bits flipped to sort
    // unsigned, then the depth's bits turned so that larger depths come first. It is stable and
    // gives the comparison sort's order exactly (-0 counts as +0, as it compares equal); a NaN
    // depth, which compares with nothing, leaves the order to that comparison sort.
    const std::size_t n = m_items.size();
    m_keys.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const WorldItem& item = m_items[i];
        if (std::isnan(item.depth)) {
            // Nothing has been moved yet at this point, so the comparison sort starts from the
            // original list order.
            std::stable_sort(m_items.begin(), m_items.end(), [](const WorldItem& a, const WorldItem& b) {
                if (a.order != b.order) return a.order < b.order;
                return a.depth > b.depth;
            });
            return;
        }
        const float depth = item.depth == 0.0f ? 0.0f : item.depth;
        std::uint32_t bits;
        std::memcpy(&bits, &depth, sizeof bits);
        // Ascending float order as unsigned: negatives have every bit turned, positives the sign.
        const std::uint32_t ascending = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
        // Order -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000, which keeps negative orders first.
        const std::uint32_t order = static_cast<std::uint32_t>(item.order) ^ 0x80000000u;
        // The order fills the high half and so outweighs any depth. Inverting the depth puts far
        // items first: depth 2 gives 0x3FFFFFFF, below 0x407FFFFF for depth 1.
        m_keys[i] = (static_cast<std::uint64_t>(order) << 32) | ~ascending;
    }
    m_itemsScratch.resize(n);
    m_keysScratch.resize(n);
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 256> count{};
        for (std::size_t i = 0; i < n; ++i) ++count[(m_keys[i] >> shift) & 0xff];
        // A digit shared by all keys would leave the order as it is, so the pass is saved. An
        // empty list also ends up here, since its counts equal n = 0.
        if (std::find(count.begin(), count.end(), n) != count.end()) continue;  // one digit for all
        std::size_t at = 0;
        // Turns the counts into start positions: counts of 2, 0, 3 become 0, 2, 2.
        for (std::size_t& c : count) {
            const std::size_t k = c;
            c = at;
            at += k;
        }
        // Walking forwards and advancing the start position keeps equal digits in their earlier
        // order; the later, more significant passes depend on that.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t to = count[(m_keys[i] >> shift) & 0xff]++;
            m_keysScratch[to] = m_keys[i];
            m_itemsScratch[to] = m_items[i];
        }
        // Keys and items must move together. After the swap the members hold the latest order,
        // whatever the number of passes that ran.
        m_keys.swap(m_keysScratch);
        m_items.swap(m_itemsScratch);
    }
}

// Keeps the interface's own order without sorting, as later quads are drawn over earlier ones.
// World-space batches are left to the world pass.
void FrameBuilder::BuildOverlay(const FrameSources& s, FrameDrawList& out) {
    if (!s.ui) return;
    std::vector<QuadVertex>& v = out.quadVertices;
    for (const UiDrawBatch& b : s.ui->batches) {
        if (b.worldSpace) continue;
        for (std::size_t q = b.firstQuad; q < b.firstQuad + b.quadCount; ++q) {
            const UiQuad& quad = s.ui->quads[q];
            // Tested before a slot is requested, so an invisible quad neither uses up a texture
            // slot nor starts a batch.
            if (!(quad.color.a > 0)) continue;
            const std::uint8_t slot = SlotFor(out, QuadPass::Overlay, quad.texture);
            PushQuad(v, quad.corners,
                     {ToGl(quad.uvs[0]), ToGl(quad.uvs[1]), ToGl(quad.uvs[2]), ToGl(quad.uvs[3])},
                     ToBytes(quad.color), slot);
            ++out.counts.overlayQuads;
        }
    }
    CloseBatch(out);
}

}  // namespace engine
