#pragma once

namespace cf::shaders {

// GLSL bodies without the version line; GlProgram adds it for the running context.
// Both lit stages start with the frame block.
extern const char* const kLitFrameBlock;
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kFullscreenVertex;
extern const char* const kBlurFragment;
extern const char* const kUpscaleFragment;

} // namespace cf::shaders
