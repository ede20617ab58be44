#include "engine/render/ShapeRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/render/RenderTarget.h"

namespace eng {

namespace {

// Shapes are ray cast per pixel. Each arrives as one point (or, when a square would waste too
// much or be too big for a point, a rectangle of two triangles) covering the screen rectangle
// of its bounds, with the camera, the ray and the light already turned into the shape's own
// frame on the CPU; the fragment stage finds the exact surface, its normal and its depth.
// Boxes, spheres and cylinders are cast in their frame scaled to the unit shape (|p| <= 1);
// capsules, whose caps must stay round, in the unscaled frame. Rays are not normalised: the
// hit's distance t counts in ray lengths, which is all the depth (t times the ray's forward
// part) needs.
const char* const ShapeVertexShader = R"(
layout(location = 0) in vec4 iOrigin;        // camera; w: capsule radius
layout(location = 1) in vec4 iForward;       // view depth per unit of t = dot(ray, this);
                                             // w: capsule half length between cap centres
layout(location = 2) in vec4 iToLight;       // towards the light, unscaled frame
layout(location = 3) in vec4 iRayPerX;       // ray = iRayPerX x + iRayPerY y + iRayAt0 for
layout(location = 4) in vec4 iRayPerY;       // device coordinates (x, y); the three w are the
layout(location = 5) in vec4 iRayAt0;        // scale back to the unscaled frame, per axis
layout(location = 6) in vec4 iColour;
layout(location = 7) in vec4 iScreenRect;    // x0 y0 x1 y1 in device coordinates
uniform vec2 uViewportSize;
uniform bool uPoints;
flat out vec4 vOrigin;
flat out vec4 vForward;
flat out vec4 vToLight;
flat out vec4 vRayPerX;
flat out vec4 vRayPerY;
flat out vec4 vRayAt0;
flat out vec4 vColour;
flat out vec4 vPixelRect;  // the screen rectangle in window pixels
void main() {
    // Passed on whole: the vertex stage runs on one thread, so it does no more than it must.
    vOrigin = iOrigin;
    vForward = iForward;
    vToLight = iToLight;
    vRayPerX = iRayPerX;
    vRayPerY = iRayPerY;
    vRayAt0 = iRayAt0;
    vColour = iColour;
    vPixelRect = (iScreenRect * 0.5 + 0.5) * uViewportSize.xyxy;
    if (uPoints) {
        // A square round the rectangle; the fragment stage trims it.
        vec2 size = vPixelRect.zw - vPixelRect.xy;
        gl_PointSize = ceil(max(size.x, size.y)) + 2.0;
        gl_Position = vec4((iScreenRect.xy + iScreenRect.zw) * 0.5, 0.0, 1.0);
    } else {
        // Four vertices per shape, the same record in each; the corner is the vertex's place.
        int corner = gl_VertexID & 3;
        gl_Position = vec4(mix(iScreenRect.xy, iScreenRect.zw, vec2(corner & 1, corner >> 1)), 0.0, 1.0);
    }
}
)";

const char* const ShapeFragmentShader = R"(
flat in vec4 vOrigin;
flat in vec4 vForward;
flat in vec4 vToLight;
flat in vec4 vRayPerX;
flat in vec4 vRayPerY;
flat in vec4 vRayAt0;
flat in vec4 vColour;
flat in vec4 vPixelRect;
uniform vec2 uViewportSize;
uniform vec2 uDepth;  // device depth = x + y / view depth
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 fragColour;

// Keeps ray components away from zero so the divisions below stay finite.
vec3 NonZero(vec3 d) { return mix(d, vec3(1e-20), lessThan(abs(d), vec3(1e-20))); }

// Nearest entry of the ray o + d t into the shape; n is the outward normal there in the cast
// frame (not normalised).
bool Intersect(vec3 o, vec3 d, out float t, out vec3 n) {
#if defined(SHAPE_BOX)
    // Slabs |p| <= 1, all three axes at once.
    vec3 m = 1.0 / NonZero(d);
    vec3 k = abs(m);
    vec3 t0 = -m * o - k, t1 = -m * o + k;
    float tNear = max(max(t0.x, t0.y), t0.z), tFar = min(min(t1.x, t1.y), t1.z);
    if (tNear > tFar) return false;
    t = tNear;
    n = -sign(d) * step(t0.yzx, t0.xyz) * step(t0.zxy, t0.xyz);  // the axis entered last
    return true;
#elif defined(SHAPE_SPHERE)
    float a = dot(d, d), b = dot(o, d), c = dot(o, o) - 1.0;
    float disc = b * b - a * c;
    if (disc < 0.0) return false;
    t = (-b - sqrt(disc)) / a;
    n = o + d * t;
    return true;
#elif defined(SHAPE_CYLINDER)
    // x^2 + z^2 <= 1 cut by the slab |y| <= 1.
    float a = max(d.x * d.x + d.z * d.z, 1e-30), b = o.x * d.x + o.z * d.z;
    float c = o.x * o.x + o.z * o.z - 1.0;
    float disc = b * b - a * c;
    if (disc < 0.0) return false;
    float q = sqrt(disc);
    float sideNear = (-b - q) / a, sideFar = (-b + q) / a;
    float m = 1.0 / (abs(d.y) < 1e-20 ? 1e-20 : d.y);
    float capNear = -m * o.y - abs(m), capFar = -m * o.y + abs(m);
    float tNear = max(sideNear, capNear), tFar = min(sideFar, capFar);
    if (tNear > tFar) return false;
    t = tNear;
    n = sideNear > capNear ? vec3(o.x + d.x * t, 0.0, o.z + d.z * t) : vec3(0.0, -sign(d.y), 0.0);
    return true;
#elif defined(SHAPE_CAPSULE)
    // The segment from (0, -l, 0) to (0, l, 0) swept by radius r.
    float r = vOrigin.w, l = vForward.w;
    float dd = dot(d, d);
    vec3 oa = o + vec3(0.0, l, 0.0);
    // Side: distance to the y axis equals r, between the two cap centres.
    float a = d.x * d.x + d.z * d.z, b = oa.x * d.x + oa.z * d.z;
    float c = oa.x * oa.x + oa.z * oa.z - r * r;
    float disc = b * b - a * c;
    if (disc < 0.0) return false;
    if (a > 1e-12 * dd) {
        t = (-b - sqrt(disc)) / a;
        float y = oa.y + d.y * t;
        if (y > 0.0 && y < 2.0 * l) {
            n = vec3(oa.x + d.x * t, 0.0, oa.z + d.z * t);
            return true;
        }
        // Otherwise the ray meets the cap on the side where it crossed the cylinder.
        oa.y = y <= 0.0 ? oa.y : oa.y - 2.0 * l;
    } else {
        // Along the axis: the cap facing the ray comes first.
        oa.y = d.y > 0.0 ? oa.y : oa.y - 2.0 * l;
    }
    b = dot(d, oa);
    c = dot(oa, oa) - r * r;
    disc = b * b - dd * c;
    if (disc <= 0.0) return false;
    t = (-b - sqrt(disc)) / dd;
    n = oa + d * t;
    return true;
#endif
}

void main() {
    vec2 pixel = gl_FragCoord.xy;
    if (any(lessThan(pixel, vPixelRect.xy)) || any(greaterThan(pixel, vPixelRect.zw))) discard;
    vec2 ndc = pixel / uViewportSize * 2.0 - 1.0;
    vec3 d = vRayPerX.xyz * ndc.x + vRayPerY.xyz * ndc.y + vRayAt0.xyz;
    float t;
    vec3 n;
    if (!Intersect(vOrigin.xyz, d, t, n) || t <= 0.0) discard;
    float depth = uDepth.x + uDepth.y / (t * dot(d, vForward.xyz));
    if (depth < -1.0 || depth > 1.0) discard;  // outside the near and far planes
    gl_FragDepth = depth * 0.5 + 0.5;
    // A normal of the scaled frame, back in the unscaled one.
    vec3 normalScale = vec3(vRayPerX.w, vRayPerY.w, vRayAt0.w);
    float diffuse = max(dot(normalize(n * normalScale), vToLight.xyz), 0.0);
    fragColour = vec4(vColour.rgb * (uAmbient + uLightColour * diffuse), vColour.a);
}
)";

// The ground: one quad per instance, an ordinary mesh.
const char* const PlaneVertexShader = R"(
layout(location = 0) in mat4 iModel;
layout(location = 4) in vec4 iColour;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColour;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1) - 0.5;
    vNormal = cross(iModel[2].xyz, iModel[0].xyz);  // local +y, whatever the y scale
    vColour = iColour;
    gl_Position = uViewProjection * (iModel * vec4(corner.x, 0.0, corner.y, 1.0));
}
)";

const char* const PlaneFragmentShader = R"(
in vec3 vNormal;
in vec4 vColour;
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
out vec4 fragColour;
void main() {
    float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    fragColour = vec4(vColour.rgb * (uAmbient + uLightColour * diffuse), vColour.a);
}
)";

const char* const LineVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const LineFragmentShader = R"(
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

constexpr int CastCount = ShapeKindCount - 1;  // every kind but the plane, in ShapeKind order
constexpr ShapeKind CastKinds[CastCount] = {ShapeKind::Box, ShapeKind::Cylinder, ShapeKind::Sphere,
                                            ShapeKind::Capsule};
static_assert(int(ShapeKind::Plane) == CastCount, "the plane is the one kind not ray cast");
const char* const CastDefines[CastCount] = {
    "#define SHAPE_BOX\n", "#define SHAPE_CYLINDER\n", "#define SHAPE_SPHERE\n",
    "#define SHAPE_CAPSULE\n"};

std::string Source(const char* defines, const char* body) {
    return std::string("#version 330 core\n") + defines + body;
}

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Rectangle in device coordinates round the projection of an instance's bounds (x0, y0, x1, y1);
// the whole screen when the bounds reach behind the camera. False when they are off screen or
// beyond the far plane.
bool ScreenRect(const float4x4& viewProjection, const float4x4& model, float4& rect) {
    // Projection is linear before the divide: project the centre and half axes once.
    const float4 centre = viewProjection * model[3];
    const float4 axes[3] = {viewProjection * (model[0] * 0.5f), viewProjection * (model[1] * 0.5f),
                            viewProjection * (model[2] * 0.5f)};
    float2 lo(1e30f), hi(-1e30f);
    bool beyondFar = true;
    for (int i = 0; i < 8; ++i) {
        const float4 clip = centre + (i & 1 ? axes[0] : -axes[0]) + (i & 2 ? axes[1] : -axes[1]) +
                            (i & 4 ? axes[2] : -axes[2]);
        if (clip.w <= 1e-5f) {
            rect = float4(-1.0f, -1.0f, 1.0f, 1.0f);
            return true;
        }
        beyondFar = beyondFar && clip.z > clip.w;
        const float2 ndc = float2(clip) / clip.w;
        lo = math::min(lo, ndc);
        hi = math::max(hi, ndc);
    }
    if (beyondFar || hi.x < -1.0f || hi.y < -1.0f || lo.x > 1.0f || lo.y > 1.0f) return false;
    rect = float4(math::max(lo, float2(-1.0f)), math::min(hi, float2(1.0f)));
    return true;
}

// Vertex attribute `index` as `count` floats at `offset` of each `stride`-byte record.
void Attribute(GLuint index, int count, size_t stride, size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, GLsizei(stride), Offset(offset));
    glVertexAttribDivisor(index, divisor);
}

}  // namespace

std::unique_ptr<ShapeRenderer> ShapeRenderer::Create(std::string& error) {
    if (!SDL_GL_GetCurrentContext()) {
        error = "cannot create the shape renderer: no graphics device";
        return nullptr;
    }
    std::unique_ptr<ShapeRenderer> renderer(new ShapeRenderer());
    if (!renderer->Initialise(error)) return nullptr;
    return renderer;
}

bool ShapeRenderer::Initialise(std::string& error) {
    for (int k = 0; k < CastKindCount; ++k) {
        const std::string vs = Source(CastDefines[k], ShapeVertexShader);
        const std::string fs = Source(CastDefines[k], ShapeFragmentShader);
        GlProgram& program = castPrograms_[size_t(k)];
        if (!program.Build(vs.c_str(), fs.c_str(), error)) return false;
        CastUniforms& u = castUniforms_[size_t(k)];
        u.viewportSize = program.Uniform("uViewportSize");
        u.points = program.Uniform("uPoints");
        u.depth = program.Uniform("uDepth");
        u.lightColour = program.Uniform("uLightColour");
        u.ambient = program.Uniform("uAmbient");
    }
    const std::string planeVs = Source("", PlaneVertexShader);
    const std::string planeFs = Source("", PlaneFragmentShader);
    if (!planeProgram_.Build(planeVs.c_str(), planeFs.c_str(), error)) return false;
    planeViewProjection_ = planeProgram_.Uniform("uViewProjection");
    planeLightDirection_ = planeProgram_.Uniform("uLightDirection");
    planeLightColour_ = planeProgram_.Uniform("uLightColour");
    planeAmbient_ = planeProgram_.Uniform("uAmbient");
    const std::string lineVs = Source("", LineVertexShader);
    const std::string lineFs = Source("", LineFragmentShader);
    if (!lineProgram_.Build(lineVs.c_str(), lineFs.c_str(), error)) return false;
    lineViewProjection_ = lineProgram_.Uniform("uViewProjection");

    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    // No vertex buffers: rectangle corners come from gl_VertexID, everything else per shape.
    glGenBuffers(CastKindCount, castBuffers_.data());
    glGenVertexArrays(CastKindCount, castArrays_.data());
    glGenBuffers(1, &rectangleIndices_);
    for (int k = 0; k < CastKindCount; ++k) {
        glBindVertexArray(castArrays_[size_t(k)]);
        glBindBuffer(GL_ARRAY_BUFFER, castBuffers_[size_t(k)]);
        for (GLuint i = 0; i < 8; ++i)
            Attribute(i, 4, sizeof(CastShape), i * sizeof(float4), 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rectangleIndices_);  // kept by the vertex array
    }
    glGenBuffers(1, &planeBuffer_);
    glGenVertexArrays(1, &planeArray_);
    glBindVertexArray(planeArray_);
    glBindBuffer(GL_ARRAY_BUFFER, planeBuffer_);
    for (GLuint column = 0; column < 4; ++column)
        Attribute(column, 4, sizeof(ShapeInstance),
                  offsetof(ShapeInstance, model) + column * sizeof(float4), 1);
    Attribute(4, 4, sizeof(ShapeInstance), offsetof(ShapeInstance, colour), 1);

    glGenBuffers(1, &lineBuffer_);
    glGenVertexArrays(1, &lineArray_);
    glBindVertexArray(lineArray_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    Attribute(0, 3, sizeof(LineVertex), offsetof(LineVertex, position), 0);
    Attribute(1, 4, sizeof(LineVertex), offsetof(LineVertex, colour), 0);

    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
    maxPointSize_ = pointSizes[1];

    glBindVertexArray(GLuint(previousArray));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        error = "cannot create the shape renderer: GL error " + std::to_string(glError);
        return false;
    }
    return true;
}

// What preparing a cast shape needs of the frame.
struct ShapeRenderer::CastFrame {
    float4x4 viewProjection;
    float3 cameraPosition;
    float3 forward;
    float3 toLight;
    float3 rayPerX, rayPerY, rayAt0;
    float2 viewport;
    float maxPointSize;
};

ShapeRenderer::PreparedShape ShapeRenderer::Prepare(const CastFrame& frame, ShapeKind kind,
                                                    const ShapeInstance& instance) {
    PreparedShape out{};
    float4 rect;
    if (!ScreenRect(frame.viewProjection, instance.model, rect)) {
        out.form = CastForm::Culled;
        return out;
    }
    const float3 c0 = instance.model[0], c1 = instance.model[1], c2 = instance.model[2];
    const float3 size = math::max(float3(math::length(c0), math::length(c1), math::length(c2)), float3(1e-20f));
    const float3 half = size * 0.5f;
    // A capsule no taller than wide is an ellipsoid: cast it as one.
    const float radius = std::min(half.x, half.z);
    const bool roundCapsule = kind == ShapeKind::Capsule && half.y > radius;
    out.kind = kind == ShapeKind::Capsule && !roundCapsule ? ShapeKind::Sphere : kind;
    // Rows of the inverse rotation, then the cast frame's scale.
    const float3 r0 = c0 / size.x, r1 = c1 / size.y, r2 = c2 / size.z;
    const float3 scale = roundCapsule ? float3(1.0f) : 1.0f / half;
    auto local = [&](float3 v) { return float3(math::dot(r0, v), math::dot(r1, v), math::dot(r2, v)); };
    auto cast = [&](float3 v) { return local(v) * scale; };
    CastShape& shape = out.shape;
    shape.origin = float4(cast(frame.cameraPosition - float3(instance.model[3])), roundCapsule ? radius : 0.0f);
    shape.forward = float4(local(frame.forward) / scale, roundCapsule ? half.y - radius : 0.0f);
    shape.toLight = float4(local(frame.toLight), 0.0f);
    // The w carry the scale: it also turns a normal of the cast frame into the unscaled one.
    shape.rayPerX = float4(cast(frame.rayPerX), scale.x);
    shape.rayPerY = float4(cast(frame.rayPerY), scale.y);
    shape.rayAt0 = float4(cast(frame.rayAt0), scale.z);
    shape.colour = instance.colour;
    shape.screenRect = rect;
    // A point costs the front end least, but its square (sized as the vertex shader does) may
    // cover far more than the rectangle, and every covered pixel is ray cast.
    const float2 pixels = (float2(rect.z, rect.w) - float2(rect.x, rect.y)) * 0.5f * frame.viewport;
    const float square = std::ceil(std::max(pixels.x, pixels.y)) + 2.0f;
    const bool point =
        square <= frame.maxPointSize && square * square <= 2.5f * (pixels.x + 2.0f) * (pixels.y + 2.0f);
    out.form = point ? CastForm::Point : CastForm::Rectangle;
    return out;
}

void ShapeRenderer::ReserveRectangleIndices(size_t rectangles) {
    if (rectangles <= rectangleIndexCapacity_) return;
    const size_t capacity = std::max(rectangles, rectangleIndexCapacity_ * 2);
    std::vector<uint32_t> indices;
    indices.reserve(capacity * 6);
    for (size_t i = 0; i < capacity; ++i) {
        const auto first = uint32_t(i * 4);
        for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(first + corner);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rectangleIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    rectangleIndexCapacity_ = capacity;
}

ShapeRenderer::~ShapeRenderer() {
    if (!SDL_GL_GetCurrentContext()) return;
    glDeleteVertexArrays(CastKindCount, castArrays_.data());
    glDeleteBuffers(CastKindCount, castBuffers_.data());
    glDeleteBuffers(1, &rectangleIndices_);
    glDeleteVertexArrays(1, &planeArray_);
    glDeleteBuffers(1, &planeBuffer_);
    glDeleteVertexArrays(1, &lineArray_);
    glDeleteBuffers(1, &lineBuffer_);
}

void ShapeRenderer::BeginFrame(const Camera& camera) {
    camera_ = camera;
    inFrame_ = true;
    for (auto& list : pending_) list.clear();
    pendingLines_.clear();
}

void ShapeRenderer::DrawInstances(ShapeKind kind, std::span<const ShapeInstance> instances) {
    assert(inFrame_ && "DrawInstances outside BeginFrame/EndFrame");
    if (!inFrame_) return;
    auto& list = pending_[size_t(kind)];
    list.insert(list.end(), instances.begin(), instances.end());
}

std::span<ShapeInstance> ShapeRenderer::AllocateInstances(ShapeKind kind, size_t count) {
    assert(inFrame_ && "AllocateInstances outside BeginFrame/EndFrame");
    if (!inFrame_) return {};
    auto& list = pending_[size_t(kind)];
    const size_t first = list.size();
    list.resize(first + count);
    return std::span<ShapeInstance>(list).subspan(first);
}

void ShapeRenderer::DrawLines(std::span<const LineVertex> vertices) {
    assert(inFrame_ && "DrawLines outside BeginFrame/EndFrame");
    if (!inFrame_) return;
    pendingLines_.insert(pendingLines_.end(), vertices.begin(),
                         vertices.begin() + std::ptrdiff_t(vertices.size() & ~size_t(1)));
}

void ShapeRenderer::EndFrame() {
    assert(inFrame_ && "EndFrame without BeginFrame");
    if (!inFrame_) return;
    inFrame_ = false;
    stats_ = {};

    GLint previousFramebuffer = 0, previousArray = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);

    const RenderTarget* target = camera_.targetTexture;
    const int width = camera_.PixelWidth();
    const int height = camera_.PixelHeight();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    glViewport(0, 0, width, height);
    // Others (the UI) change state between frames; set everything this pass relies on.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDepthRange(0.0, 1.0);  // the cast shapes write window depth for this range
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_PROGRAM_POINT_SIZE);

    switch (camera_.clearFlags) {
    case CameraClearFlags::SolidColour: {
        const float4 c = camera_.backgroundColour;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case CameraClearFlags::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }

    const float4x4 viewProjection = camera_.ViewProjectionMatrix();
    const float4x4 projection = camera_.ProjectionMatrix();
    const float2 depth = float2(projection[2][2], projection[3][2]);
    const float2 viewport = float2(float(width), float(height));
    const float3 toLight = -math::normalizesafe(light.direction, float3(0.0f, -1.0f, 0.0f));
    // The far-plane point under device coordinates (x, y) is inverse * (x, y, 1, 1), linear in x
    // and y; so is the ray from the camera to it, kept homogeneous (its w is the same all over
    // the screen, so only its sign matters).
    const float4x4 inverse = math::inverse(viewProjection);
    const float4 farAt0 = inverse[2] + inverse[3];
    const float side = farAt0.w < 0.0f ? -1.0f : 1.0f;
    auto ray = [&](float4 h) { return (float3(h) - camera_.position * h.w) * side; };
    const float3 rayPerX = ray(inverse[0]), rayPerY = ray(inverse[1]), rayAt0 = ray(farAt0);
    const float3 forward = camera_.Forward();

    // Shapes before the ground: the ground's shader leaves depth alone, so the GL tests depth
    // before shading it and skips what the shapes hide. Cast shapes are tested after shading.
    // Each shape is prepared on its own (on several threads when a parallel loop is given),
    // then they go into their batches in the order they came.
    std::array<size_t, CastKindCount + 1> firstOf{};
    for (int k = 0; k < CastKindCount; ++k) firstOf[size_t(k) + 1] = firstOf[size_t(k)] + pending_[size_t(CastKinds[k])].size();
    prepared_.resize(firstOf[CastKindCount]);
    struct Work {
        CastFrame frame;
        const std::array<std::vector<ShapeInstance>, ShapeKindCount>* pending;
        const std::array<size_t, CastKindCount + 1>* firstOf;
        PreparedShape* prepared;
    };
    const Work work{CastFrame{viewProjection, camera_.position, forward, toLight, rayPerX, rayPerY, rayAt0, viewport,
                              maxPointSize_},
                    &pending_, &firstOf, prepared_.data()};
    // One pointer captured: the loop body fits in the std::function without allocating.
    const auto prepareRange = [w = &work](int begin, int end) {
        int k = 0;
        for (int i = begin; i < end; ++i) {
            while (size_t(i) >= (*w->firstOf)[size_t(k) + 1]) ++k;
            const ShapeInstance& instance = (*w->pending)[size_t(CastKinds[k])][size_t(i) - (*w->firstOf)[size_t(k)]];
            w->prepared[i] = Prepare(w->frame, CastKinds[k], instance);
        }
    };
    constexpr int PrepareBatch = 256;
    const int total = int(prepared_.size());
    if (parallelFor_ && total > PrepareBatch) {
        parallelFor_(total, PrepareBatch, prepareRange);
    } else {
        prepareRange(0, total);
    }
    for (int k = 0; k < CastKindCount; ++k) {
        points_[size_t(k)].clear();
        rectangles_[size_t(k)].clear();
    }
    for (const PreparedShape& p : prepared_) {
        switch (p.form) {
        case CastForm::Culled:
            stats_.culled += 1;
            break;
        case CastForm::Point:
            points_[size_t(p.kind)].push_back(p.shape);
            break;
        case CastForm::Rectangle:
            for (int corner = 0; corner < 4; ++corner) rectangles_[size_t(p.kind)].push_back(p.shape);
            break;
        }
    }
    for (int k = 0; k < CastKindCount; ++k) {
        // Points first, then the rectangles' four vertices each.
        std::vector<CastShape>& upload = points_[size_t(k)];
        const size_t points = upload.size();
        const size_t rectangles = rectangles_[size_t(k)].size() / 4;
        if (points + rectangles == 0) continue;
        // The vertex shader takes a rectangle's corner from gl_VertexID, which counts the base
        // vertex too, so the rectangles must start on a multiple of four: a few unused records
        // after the points put them there (else their triangles come out cut on the diagonal).
        const size_t firstRectangleVertex = (points + 3) / 4 * 4;
        upload.resize(firstRectangleVertex);
        upload.insert(upload.end(), rectangles_[size_t(k)].begin(), rectangles_[size_t(k)].end());

        const CastUniforms& u = castUniforms_[size_t(k)];
        glUseProgram(castPrograms_[size_t(k)].Id());
        glUniform2fv(u.viewportSize, 1, &viewport[0]);
        glUniform2fv(u.depth, 1, &depth[0]);
        glUniform3fv(u.lightColour, 1, &light.colour[0]);
        glUniform3fv(u.ambient, 1, &light.ambient[0]);
        glBindVertexArray(castArrays_[size_t(k)]);
        glBindBuffer(GL_ARRAY_BUFFER, castBuffers_[size_t(k)]);
        // Fresh storage each frame, so the driver never waits for last frame's draw.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(upload.size() * sizeof(CastShape)), upload.data(),
                     GL_STREAM_DRAW);
        // No instancing: software GL pays per instance on its single front-end thread.
        if (points > 0) {
            glUniform1i(u.points, 1);
            glDrawArrays(GL_POINTS, 0, GLsizei(points));
            stats_.drawCalls += 1;
        }
        if (rectangles > 0) {
            ReserveRectangleIndices(rectangles);
            glUniform1i(u.points, 0);
            // Indices count from the first rectangle vertex, which follows the points.
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(rectangles * 6), GL_UNSIGNED_INT,
                                     nullptr, GLint(firstRectangleVertex));
            stats_.drawCalls += 1;
        }
        stats_.instances += int(points + rectangles);
        stats_.rectangles += int(rectangles);
    }

    const auto& planes = pending_[size_t(ShapeKind::Plane)];
    if (!planes.empty()) {
        glUseProgram(planeProgram_.Id());
        glUniformMatrix4fv(planeViewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
        const float3 lightDirection = -toLight;
        glUniform3fv(planeLightDirection_, 1, &lightDirection[0]);
        glUniform3fv(planeLightColour_, 1, &light.colour[0]);
        glUniform3fv(planeAmbient_, 1, &light.ambient[0]);
        glBindVertexArray(planeArray_);
        glBindBuffer(GL_ARRAY_BUFFER, planeBuffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(planes.size() * sizeof(ShapeInstance)),
                     planes.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(planes.size()));
        stats_.drawCalls += 1;
        stats_.instances += int(planes.size());
    }

    if (!pendingLines_.empty()) {
        glUseProgram(lineProgram_.Id());
        glUniformMatrix4fv(lineViewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
        glBindVertexArray(lineArray_);
        glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pendingLines_.size() * sizeof(LineVertex)),
                     pendingLines_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_LINES, 0, GLsizei(pendingLines_.size()));
        stats_.drawCalls += 1;
        stats_.lineSegments = int(pendingLines_.size() / 2);
    }

    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(GLuint(previousArray));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousFramebuffer));
    // Keep the batches' memory for the next frame, but not their contents.
    for (auto& list : pending_) list.clear();
    pendingLines_.clear();
}

}  // namespace eng
