#pragma once

namespace engine {

// The camera post-effect program for ambient occlusion, vibrance and
// vignette. Inputs: the frame (_MainTex), its depth (_CameraDepthTexture),
// and the floats "intensity", "spread", "cutoff", "threshold",
// "vignetteAmount" and the vector "offset".
inline constexpr const char* AMBIENT_OCCLUSION_SHADER_NAME = "Hidden/SSAO_GI_VIBRANCE";

// Registered with the engine's built-in programs.
void RegisterAmbientOcclusionShader();

}  // namespace engine
