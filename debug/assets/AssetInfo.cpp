/*
 * Groups equal loaded assets of one kind and writes one report line for each group. Init takes the
 * name, the size and the kind's facts from a group's first asset; DoesAssetBelong then tests
 * further assets against them, and Matches compares two groups, so that groups from different
 * times can be paired. Both tests of a kind must compare the same facts, or a census and a
 * difference would disagree on what is equal. GetClone gives a difference its own copy to change,
 * and each ToString starts with the shared count and size columns.
 */
#include "debug/assets/AssetInfo.h"

#include <cmath>

#include "debug/assets/AssetReportText.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/LoadedAssets.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace VeltoEngine {

using namespace AssetReportText;
using engine::LoadedAssets;

// Must run on a finished object, not from the base constructor, where the virtual InitFacts would
// not reach the kind's override. The asset must be of the kind the group stands for, as the
// overrides cast it without a check.
void AssetInfo::Init(const engine::Object& asset) {
  _name = asset.GetName();
  _memSize = LoadedAssets::MemorySize(&asset);
  _count = 1;
  InitFacts(asset);
}

std::string AssetInfo::_pNameString() const { return "name: " + (_name.empty() ? std::string("[no name]") : _name); }

std::string AssetInfo::GetCountString(bool asDiff) const {
  const size_t width = asDiff ? 6 : 5;
  return GetNumberString(_count, nullptr, [width](const std::string& s) { return PadLeft(s + " x", width); }, asDiff);
}

std::string AssetInfo::GetMemSizeString() const { return PadLeft(MemSize(_memSize), 9); }

// Copies the base fields only; each GetClone copies its kind's facts itself. A new field in the
// base class has to be added here, or clones would carry its default.
void AssetInfo::ProcessGetClone(AssetInfo& clone) const {
  clone._count = _count;
  clone._name = _name;
  clone._memSize = _memSize;
}

std::string AssetInfo::LineStart(bool asDiff) const { return GetCountString(asDiff) + " " + GetMemSizeString(); }

// --- Texture -----------------------------------------------------------------

void AssetInfo_Texture::InitFacts(const engine::Object& asset) {
  const auto& texture = static_cast<const engine::Texture&>(asset);
  _type = LoadedAssets::TextureTypeName(texture);
  _width = texture.width();
  _height = texture.height();
  _format = LoadedAssets::TextureFormatName(texture);
}

bool AssetInfo_Texture::DoesAssetBelong(const engine::Object& asset) const {
  const auto* texture = dynamic_cast<const engine::Texture*>(&asset);
  // The null test comes first, as the cast gives null for another kind. The memory size is not
  // compared, so equal textures with different memory sizes share a group, which shows the size of
  // its first one.
  return texture && texture->width() == _width && texture->height() == _height &&
         LoadedAssets::TextureTypeName(*texture) == _type && LoadedAssets::TextureFormatName(*texture) == _format &&
         texture->GetName() == _name;
}

bool AssetInfo_Texture::Matches(const AssetInfo& other) const {
  const auto* o = dynamic_cast<const AssetInfo_Texture*>(&other);
  return o && o->_type == _type && o->_width == _width && o->_height == _height && o->_format == _format &&
         o->_name == _name;
}

std::unique_ptr<AssetInfo> AssetInfo_Texture::GetClone() const {
  auto clone = std::make_unique<AssetInfo_Texture>();
  clone->_type = _type;
  clone->_width = _width;
  clone->_height = _height;
  clone->_format = _format;
  ProcessGetClone(*clone);
  return clone;
}

std::string AssetInfo_Texture::ToString(bool asDiff) const {
  // The width is padded on its left and the height on its right, so the asterisks line up: 512 by
  // 64 reads " 512*64  ".
  return LineStart(asDiff) + " " + PadRight(_type, 14) + " " + PadLeft(std::to_string(_width), 4) + "*" +
         PadRight(std::to_string(_height), 4) + " format: " + PadRight(_format, 14) + " " + _pNameString();
}

// --- Shader ------------------------------------------------------------------

bool AssetInfo_Shader::DoesAssetBelong(const engine::Object& asset) const {
  // A shader has no facts of its own, so kind and name decide alone: two shaders with one name are
  // one group.
  return dynamic_cast<const engine::Shader*>(&asset) && asset.GetName() == _name;
}

bool AssetInfo_Shader::Matches(const AssetInfo& other) const {
  return dynamic_cast<const AssetInfo_Shader*>(&other) && other._name == _name;
}

std::unique_ptr<AssetInfo> AssetInfo_Shader::GetClone() const {
  auto clone = std::make_unique<AssetInfo_Shader>();
  ProcessGetClone(*clone);
  return clone;
}

std::string AssetInfo_Shader::ToString(bool asDiff) const { return LineStart(asDiff) + " " + _pNameString(); }

// --- Audio clip --------------------------------------------------------------

void AssetInfo_AudioClip::InitFacts(const engine::Object& asset) {
  const auto& clip = static_cast<const engine::AudioClip&>(asset);
  _length = clip.length();
  _channels = clip.channels();
  _loadType = LoadedAssets::AudioLoadTypeName(clip);
}

bool AssetInfo_AudioClip::DoesAssetBelong(const engine::Object& asset) const {
  const auto* clip = dynamic_cast<const engine::AudioClip*>(&asset);
  // The length is compared exactly, without a tolerance. The load type is left out, so clips that
  // differ only in it share a group, which shows the first one's.
  return clip && clip->length() == _length && clip->channels() == _channels && clip->GetName() == _name;
}

bool AssetInfo_AudioClip::Matches(const AssetInfo& other) const {
  const auto* o = dynamic_cast<const AssetInfo_AudioClip*>(&other);
  return o && o->_channels == _channels && o->_length == _length && o->_name == _name;
}

std::unique_ptr<AssetInfo> AssetInfo_AudioClip::GetClone() const {
  auto clone = std::make_unique<AssetInfo_AudioClip>();
  clone->_length = _length;
  clone->_channels = _channels;
  clone->_loadType = _loadType;
  ProcessGetClone(*clone);
  return clone;
}

std::string AssetInfo_AudioClip::ToString(bool asDiff) const {
  return LineStart(asDiff) + " length: " + PadRight(Seconds(_length), 6) + " channels: " + std::to_string(_channels) +
         " loadType: " + PadRight(_loadType, 18) + " " + _pNameString();
}

double AssetInfo_AudioClip::_pSizeForComparison() const {
  // A NaN would break the strict order the sort needs, so a length that is not finite counts as 0.
  // A length of 2.5 with a count of 4 is ranked as 10.
  return std::isfinite(_length) ? static_cast<double>(_length) : 0.0;
}

// --- Mesh --------------------------------------------------------------------

void AssetInfo_Mesh::InitFacts(const engine::Object& asset) {
  const auto& mesh = static_cast<const engine::Mesh&>(asset);
  _vertexCount = mesh.vertexCount();
  _subMeshCount = mesh.subMeshCount();
}

bool AssetInfo_Mesh::DoesAssetBelong(const engine::Object& asset) const {
  const auto* mesh = dynamic_cast<const engine::Mesh*>(&asset);
  // Name and both counts must agree: a mesh reloaded with 24 vertices instead of 20 starts a new
  // group.
  return mesh && mesh->GetName() == _name && mesh->vertexCount() == _vertexCount &&
         mesh->subMeshCount() == _subMeshCount;
}

bool AssetInfo_Mesh::Matches(const AssetInfo& other) const {
  const auto* o = dynamic_cast<const AssetInfo_Mesh*>(&other);
  return o && o->_vertexCount == _vertexCount && o->_subMeshCount == _subMeshCount && o->_name == _name;
}

std::unique_ptr<AssetInfo> AssetInfo_Mesh::GetClone() const {
  auto clone = std::make_unique<AssetInfo_Mesh>();
  clone->_vertexCount = _vertexCount;
  clone->_subMeshCount = _subMeshCount;
  ProcessGetClone(*clone);
  return clone;
}

std::string AssetInfo_Mesh::ToString(bool asDiff) const {
  return LineStart(asDiff) + " vertexCount: " + PadRight(std::to_string(_vertexCount), 5) +
         " subMeshCount: " + PadRight(std::to_string(_subMeshCount), 4) + " " + _pNameString();
}

// --- Material ----------------------------------------------------------------

namespace {
std::string ShaderName(const engine::Material& material) {
  // A material without a shader yields an empty name, so such materials compare equal in this
  // fact.
  const engine::Shader* shader = material.shader();
  return shader ? shader->GetName() : std::string();
}
}  // namespace

void AssetInfo_Material::InitFacts(const engine::Object& asset) {
  const auto& material = static_cast<const engine::Material&>(asset);
  // Keeps the shader's name rather than a pointer, so the group can still be compared and printed
  // after the shader is gone.
  _shader = ShaderName(material);
  _passCount = material.passCount();
}

bool AssetInfo_Material::DoesAssetBelong(const engine::Object& asset) const {
  const auto* material = dynamic_cast<const engine::Material*>(&asset);
  return material && material->GetName() == _name && material->passCount() == _passCount &&
         ShaderName(*material) == _shader;
}

bool AssetInfo_Material::Matches(const AssetInfo& other) const {
  const auto* o = dynamic_cast<const AssetInfo_Material*>(&other);
  return o && o->_passCount == _passCount && o->_shader == _shader && o->_name == _name;
}

std::unique_ptr<AssetInfo> AssetInfo_Material::GetClone() const {
  auto clone = std::make_unique<AssetInfo_Material>();
  clone->_shader = _shader;
  clone->_passCount = _passCount;
  ProcessGetClone(*clone);
  return clone;
}

std::string AssetInfo_Material::ToString(bool asDiff) const {
  return LineStart(asDiff) + " passCount: " + PadRight(std::to_string(_passCount), 2) + " " +
         PadRight(_pNameString(), 50) + " shader: " + _shader;
}

}  // namespace VeltoEngine
