#pragma once

namespace engine {

// The camera post-effect programs for ambient occlusion, vibrance and
// vignette, in two passes:
// - AMBIENT_OCCLUSION_PASS_SHADER_NAME draws the occlusion at half the
//   frame's size from the frame's depth (_CameraDepthTexture) into a target
//   whose red channel is the occlusion (0: open, 1: fully occluded) and whose
//   green and blue hold the linear depth of the pixel it was measured at
//   (over the far plane, 16 bits).
// - AMBIENT_OCCLUSION_SHADER_NAME draws the frame (_MainTex) darkened by that
//   occlusion (_OcclusionTex), each pixel taking the half-size samples whose
//   depth matches its own, then the vibrance and the vignette.
// Floats "intensity", "spread", "cutoff", "threshold", "vignetteAmount" and
// the vector "offset" steer them (see the source for their meaning).
inline constexpr const char* AMBIENT_OCCLUSION_SHADER_NAME = "Hidden/SSAO_GI_VIBRANCE";
inline constexpr const char* AMBIENT_OCCLUSION_PASS_SHADER_NAME = "Hidden/SSAO_GI_VIBRANCE/Occlusion";
inline constexpr const char* AMBIENT_OCCLUSION_TEXTURE = "_OcclusionTex";

// Registered with the engine's built-in programs.
void RegisterAmbientOcclusionShader();

}  // namespace engine
