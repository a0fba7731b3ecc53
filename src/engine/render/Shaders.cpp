/*
 * Holds the GLSL source for the renderer's passes as bodies without a #version line, so the code
 * that builds them must put one first, followed by the defines a body tests. The lit shaders also
 * need the Frame block ahead of them, since both stages read its members undeclared. Lit and sky
 * fragments work in linear light and encode with 1 / 2.2 themselves, so the blur and upscale
 * passes filter colours that are already encoded. Attribute locations are fixed numbers that must
 * agree with the vertex arrays set up on the C++ side.
 */
#include "engine/render/Shaders.h"

namespace cf::shaders {

// What every lit variant reads alike, uploaded once per frame. std140: vec3s are padded to
// vec4s, so everything is a vec4 or a mat4.
const char* const kLitFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uShadowMatrix;
    vec4 uSunDir;         // towards the sun
    vec4 uSunColour;
    vec4 uAmbSky;
    vec4 uAmbHorizon;
    vec4 uAmbGround;
    vec4 uFogColour;
    vec4 uFogParams;      // mode (FOG_MODE, compiled in), density, start, end
    vec4 uShadowSize;     // texels along a side, its inverse
    vec4 uExposure;
    vec4 uPointPosRange[MAX_POINT_LIGHTS]; // xyz position, w 1 / range
    vec4 uPointColour[MAX_POINT_LIGHTS];
};
)";

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec2 aUv0;
// Per instance: object-to-world and its inverse transpose.
layout(location = 8) in vec4 aModel0;
layout(location = 9) in vec4 aModel1;
layout(location = 10) in vec4 aModel2;
layout(location = 11) in vec4 aModel3;
layout(location = 12) in vec3 aNormal0;
layout(location = 13) in vec3 aNormal1;
layout(location = 14) in vec3 aNormal2;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vTangent;
out vec4 vColour;
out vec2 vUv;
out vec3 vShadowPos;
invariant gl_Position;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vTangent = vec4(mat3(model) * aTangent.xyz, aTangent.w);
    vColour = aColour;
    vUv = aUv0 * uUvTransform.xy + uUvTransform.zw;
    vShadowPos = (uShadowMatrix * world).xyz;
    gl_Position = uViewProj * world;
}
)";

// Built once per light count, shadow filter, fog and what the material reads (POINT_LIGHTS,
// SHADOW_MODE, SHADOW_RADIUS, FOG_MODE, HAS_NORMAL_MAP, HAS_VERTEX_COLOUR defined
// ahead of it): llvmpipe runs both sides of every branch, interpolates every input it reads and
// runs loops with a uniform trip count far slower, so whatever a draw does not need is compiled
// out rather than skipped.
const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vTangent;
in vec4 vColour;
in vec2 vUv;
in vec3 vShadowPos;
out vec4 fragColour;
uniform vec4 uBaseColour;
uniform vec3 uEmission;
uniform vec3 uSpecular;
uniform float uSpecPower;
uniform vec3 uCameraPos;
uniform sampler2D uAlbedo;
uniform sampler2D uNormalMap;
uniform sampler2DShadow uShadowMap;

// SHADOW_MODE 0 off, 1 one hard tap, 2 the mean of a (2 r + 1)^2 grid of bilinear taps with
// r = SHADOW_RADIUS. Neighbouring taps of that grid share texels, so the grid is summed as
// (r + 1)^2 bilinear taps, each placed between two texel pairs and weighted so that every
// texel keeps its weight: the same filter for less than half the taps.
float sunShadow() {
#if SHADOW_MODE == 0
    return 1.0;
#else
    vec3 p = vShadowPos;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= 0.0003;
#if SHADOW_MODE == 1
    return texture(uShadowMap, p);
#else
    vec2 texel = p.xy * uShadowSize.x - 0.5;
    vec2 base = floor(texel);
    vec2 f = texel - base;
    // Per axis the grid weighs texels base - r .. base + r + 1 as 1 - f, 1, ..., 1, f.
    vec2 weight[SHADOW_RADIUS + 1];
    vec2 at[SHADOW_RADIUS + 1];
    for (int k = 0; k <= SHADOW_RADIUS; ++k) {
        vec2 first = k == 0 ? 1.0 - f : vec2(1.0);
        vec2 second = k == SHADOW_RADIUS ? f : vec2(1.0);
        weight[k] = first + second;
        at[k] = (base + float(2 * k - SHADOW_RADIUS) + 0.5 + second / weight[k]) * uShadowSize.y;
    }
    float sum = 0.0;
    for (int y = 0; y <= SHADOW_RADIUS; ++y)
        for (int x = 0; x <= SHADOW_RADIUS; ++x)
            sum += weight[x].x * weight[y].y * texture(uShadowMap, vec3(at[x].x, at[y].y, p.z));
    return sum / float((2 * SHADOW_RADIUS + 1) * (2 * SHADOW_RADIUS + 1));
#endif
#endif
}

// Tone mapping as cheap as a clamp: unchanged up to the knee, then rolled off towards white,
// so a floodlit patch keeps its colour instead of burning flat.
vec3 shoulder(vec3 c) {
    const float knee = 0.75;
    vec3 over = max(c - knee, 0.0);
    return min(c, knee) + (1.0 - knee) * (over / (over + (1.0 - knee)));
}

// FOG_MODE 0 off, 1 exponential squared, 2 linear.
float fogKeep(float dist) {
#if FOG_MODE == 0
    return 1.0;
#elif FOG_MODE == 1
    float d = uFogParams.y * dist;
    return exp(-d * d);
#else
    return clamp((uFogParams.w - dist) / max(uFogParams.w - uFogParams.z, 0.001), 0.0, 1.0);
#endif
}

void main() {
    vec4 base = uBaseColour;
    base *= texture(uAlbedo, vUv);
#if HAS_VERTEX_COLOUR
    base *= vColour;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#if HAS_NORMAL_MAP
    vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
    vec3 b = cross(t, n) * vTangent.w;
    vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
    n = normalize(t * m.x + b * m.y + n * m.z);
#endif
    vec3 toEye = uCameraPos - vWorldPos;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 0.0001);
    vec3 diffuse = n.y >= 0.0 ? mix(uAmbHorizon.rgb, uAmbSky.rgb, n.y) : mix(uAmbHorizon.rgb, uAmbGround.rgb, -n.y);
    vec3 specular = vec3(0.0);
    float ndl = dot(n, uSunDir.xyz);
    if (ndl > 0.0) {
        float lit = sunShadow() * ndl;
        diffuse += uSunColour.rgb * lit;
        specular += uSunColour.rgb * (lit * pow(max(dot(n, normalize(uSunDir.xyz + v)), 0.0), uSpecPower));
    }
#if POINT_LIGHTS > 0
    // Out of range the falloff is zero; a branch to skip the light would save nothing.
    for (int i = 0; i < POINT_LIGHTS; ++i) {
        vec3 d = uPointPosRange[i].xyz - vWorldPos;
        float len2 = max(dot(d, d), 1e-8);
        float invLen = inversesqrt(len2);
        float fall = max(1.0 - len2 * invLen * uPointPosRange[i].w, 0.0);
        vec3 l = d * invLen;
        float nl = max(dot(n, l), 0.0) * fall * fall;
        diffuse += uPointColour[i].rgb * nl;
        specular += uPointColour[i].rgb * (nl * pow(max(dot(n, normalize(l + v)), 0.0), uSpecPower));
    }
#endif
    vec3 colour = (base.rgb * diffuse + uSpecular * specular) * uExposure.x + uEmission;
    colour = mix(uFogColour.rgb, colour, 1.0 - uFogColour.a * (1.0 - fogKeep(dist)));
    fragColour = vec4(pow(shoulder(colour), vec3(1.0 / 2.2)), base.a);
}
)";

// The invariant qualifier only helps while the arithmetic is the same, so keep the two steps,
// model first and then uViewProj, exactly as in kLitVertex. Folding the matrices together here
// alone could shift depths by a rounding step and make lit surfaces fail the test in patches. The
// model columns sit at the same locations as in the lit shader, so both can read one instance
// layout; the normal columns are simply not used.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 8) in vec4 aModel0;
layout(location = 9) in vec4 aModel1;
layout(location = 10) in vec4 aModel2;
layout(location = 11) in vec4 aModel3;
uniform mat4 uViewProj;
// The lit pass tests against this pass's depth with LEQUAL, so both compute the position alike.
invariant gl_Position;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    gl_Position = uViewProj * world;
}
)";

// Depth comes from the rasteriser, and the white output matters only if colour writes are on. No
// texture is read and nothing is discarded, so a triangle drawn with this blocks over its whole
// area, even where its albedo would be transparent.
const char* const kDepthFragment = R"(
out vec4 fragColour;
void main() { fragColour = vec4(1.0); }
)";

// Turns each corner into a view ray by unprojecting it onto the far plane and subtracting the
// camera position, so uCameraPos and uInvViewProj must belong to the same eye. The ray is left
// unnormalised: points on the flat far plane interpolate linearly, unit vectors would not, and the
// fragment shader normalises per pixel. Setting z equal to w gives a depth of 1.0, which keeps the
// sky behind everything already drawn.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vDir;
void main() {
    vec4 far = uInvViewProj * vec4(aCorner, 1.0, 1.0);
    vDir = far.xyz / far.w - uCameraPos;
    gl_Position = vec4(aCorner, 1.0, 1.0);
}
)";

// STARS and CLOUDS are defined ahead of it, 0 or 1.
const char* const kSkyFragment = R"(
in vec3 vDir;
out vec4 fragColour;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColour;
uniform vec3 uSunDir;
uniform vec4 uSunParams;
uniform vec3 uCloudColour;
uniform vec3 uFogColour;
uniform float uFogAmount;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}

void main() {
    vec3 d = normalize(vDir);
    float h = d.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uZenith, sqrt(h)) : mix(uHorizon, uGround, sqrt(min(-h * 6.0, 1.0)));
    float toSun = dot(d, uSunDir);
    c += uSunColour * (uSunParams.y * pow(max(toSun, 0.0), 12.0));
#if STARS
    if (h > 0.0) {
        vec2 cell = vec2(atan(d.z, d.x) * 260.0, h * 260.0);
        vec2 id = floor(cell);
        float star = hash(id);
        float spot = 1.0 - smoothstep(0.05, 0.25, length(fract(cell) - 0.5));
        c += vec3(step(1.0 - 0.04 * uSunParams.z, star) * spot * smoothstep(0.0, 0.2, h));
    }
#endif
#if CLOUDS
    if (h > 0.0) {
        vec2 p = d.xz / (h + 0.15) * 2.0;
        float n = noise(p) * 0.5 + noise(p * 2.1) * 0.3 + noise(p * 4.3) * 0.2;
        float cover = smoothstep(1.0 - uSunParams.w, 1.2 - uSunParams.w * 0.7, n);
        c = mix(c, uCloudColour, cover * smoothstep(0.0, 0.12, h) * 0.9);
    }
#endif
    float disc = smoothstep(uSunParams.x - 0.00015, uSunParams.x + 0.00015, toSun);
    c = mix(c, uSunColour * 1.5, disc * smoothstep(-0.01, 0.01, h));
    c = mix(c, uFogColour, uFogAmount * (1.0 - smoothstep(0.0, 0.35, h)));
    fragColour = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
}
)";

// Corners arrive in world space, already turned towards the eye by drawParticles, so there is no
// model matrix. Locations 0 to 2 follow ParticleVertex and not the mesh numbering, where 1 is the
// normal, so particles need a vertex array of their own.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Draws a soft round spot, with r 0 at the quad's centre and 1 at the middle of each side. Alpha
// is full up to r = 0.4, half at 0.7 and gone at 1, so the corners never show; on a stretched quad
// the spot becomes an ellipse. What falls below 0.004, about one step of an 8-bit channel, is
// dropped. The colour is not multiplied by alpha, because the blend function does that, and it is
// written without the 1 / 2.2 encoding the lit pass applies.
const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float a = vColour.a * (1.0 - smoothstep(0.4, 1.0, r));
    if (a < 0.004) discard;
    fragColour = vec4(vColour.rgb, a);
}
)";

// Maps corner -1 to texture coordinate 0 and corner 1 to 1, giving the vUv that the blur and
// upscale fragments read. The corner input sits at location 0 as in kSkyVertex, so the same
// vertices can drive both. Here z is 0, a depth of 0.5 and not the sky's 1.0, so a depth test left
// on would reject pixels with nearer geometry.
const char* const kFullscreenVertex = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
    vUv = aCorner * 0.5 + 0.5;
    gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";

// Depth of field in one pass. Stored depth is turned back into distance, which gives n at z = -1
// and f at z = 1, and then into t = sqrt(dist / f). uFocus holds the width of the sharp band, its
// centre in t, and the largest radius in texels. With f 400, a distance of 100 gives t = 0.5; a
// focus of (0.2, 0.3, 4) puts that 0.1 outside the band, so the radius is 0.1 / 0.2 * 4 = 2.
// Returning below half a texel also keeps the later division by radius away from zero.
const char* const kBlurFragment = R"(
in vec2 vUv;
out vec4 fragColour;
uniform sampler2D uColour;
uniform sampler2D uDepth;
uniform vec2 uTexel;
uniform vec4 uFocus;
uniform vec2 uNearFar;

float blurRadius(vec2 uv) {
    float z = texture(uDepth, uv).r * 2.0 - 1.0;
    float n = uNearFar.x;
    float f = uNearFar.y;
    float dist = 2.0 * n * f / (f + n - z * (f - n));
    float t = sqrt(clamp(dist / f, 0.0, 1.0));
    float outside = abs(t - uFocus.y) - uFocus.x * 0.5;
    return clamp(outside / max(uFocus.x, 0.05), 0.0, 1.0) * uFocus.z;
}

void main() {
    const vec2 disc[12] = vec2[12](
        vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
        vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767), vec2(0.185, -0.893),
        vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));
    float radius = blurRadius(vUv);
    vec4 sum = texture(uColour, vUv);
    if (radius < 0.5) { fragColour = sum; return; }
    float weight = 1.0;
    for (int i = 0; i < 12; ++i) {
        vec2 uv = vUv + disc[i] * radius * uTexel;
        // Sharp foreground must not smear over a blurred background.
        float w = clamp(blurRadius(uv) / radius, 0.0, 1.0);
        sum += texture(uColour, uv) * w;
        weight += w;
    }
    fragColour = sum / weight;
}
)";

// One bilinear tap pulled halfway towards a smoothstep inside each source texel: edges stay
// crisper than a plain bilinear stretch, without the stairs of the full smoothstep or the blocks
// of nearest sampling, for the cost of a blit.
const char* const kUpscaleFragment = R"(
in vec2 vUv;
out vec4 fragColour;
uniform sampler2D uColour;
uniform vec2 uSourceSize; // texels
void main() {
    vec2 t = vUv * uSourceSize - 0.5;
    vec2 base = floor(t);
    vec2 f = t - base;
    f = mix(f, f * f * (3.0 - 2.0 * f), 0.5);
    fragColour = texture(uColour, (base + 0.5 + f) / uSourceSize);
}
)";

} // namespace cf::shaders
