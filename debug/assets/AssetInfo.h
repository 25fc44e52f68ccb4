#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Object;
}

namespace VeltoEngine {

// One group of equal assets in a census: the name, the memory size of one
// asset of the group and how many there are (in a difference: the change).
// Each asset kind says which assets belong together and how its line reads.
class AssetInfo {
 public:
  virtual ~AssetInfo() = default;

  std::string _name;
  int64_t _memSize = 0;
  int _count = 1;

  // Fills the group from its first asset: name, memory size and the kind's facts.
  void Init(const engine::Object& asset);
  // The asset has this group's name and facts.
  virtual bool DoesAssetBelong(const engine::Object& asset) const = 0;
  // Another group (of any kind) of the same kind, name and facts.
  virtual bool Matches(const AssetInfo& other) const = 0;
  // A copy of the group: facts, name, memory size and count.
  virtual std::unique_ptr<AssetInfo> GetClone() const = 0;
  // The group's report line (without the line end).
  virtual std::string ToString(bool asDiff) const = 0;
  std::string ToString() const { return ToString(false); }
  // What the order compares, times the count: the memory size (audio: the length).
  virtual double _pSizeForComparison() const { return static_cast<double>(_memSize); }

  // "name: " and the name, or "[no name]".
  std::string _pNameString() const;
  // "  2 x", padded left to 5 (6 with the change's sign and colour in a difference).
  std::string GetCountString(bool asDiff) const;
  // The memory size of one asset, padded left to 9; never tagged.
  std::string GetMemSizeString() const;

 protected:
  virtual void InitFacts(const engine::Object& asset) = 0;
  void ProcessGetClone(AssetInfo& clone) const;
  // Count, a blank and the memory part: the start of every line.
  std::string LineStart(bool asDiff) const;
};

class AssetInfo_Texture final : public AssetInfo {
 public:
  std::string _type;  // the texture's class
  int _width = 0;
  int _height = 0;
  std::string _format;

  bool DoesAssetBelong(const engine::Object& asset) const override;
  bool Matches(const AssetInfo& other) const override;
  std::unique_ptr<AssetInfo> GetClone() const override;
  std::string ToString(bool asDiff) const override;

 protected:
  void InitFacts(const engine::Object& asset) override;
};

class AssetInfo_Shader final : public AssetInfo {
 public:
  bool DoesAssetBelong(const engine::Object& asset) const override;
  bool Matches(const AssetInfo& other) const override;
  std::unique_ptr<AssetInfo> GetClone() const override;
  std::string ToString(bool asDiff) const override;

 protected:
  void InitFacts(const engine::Object&) override {}
};

class AssetInfo_AudioClip final : public AssetInfo {
 public:
  float _length = 0;
  int _channels = 0;
  std::string _loadType;  // shown, but not compared

  bool DoesAssetBelong(const engine::Object& asset) const override;
  bool Matches(const AssetInfo& other) const override;
  std::unique_ptr<AssetInfo> GetClone() const override;
  std::string ToString(bool asDiff) const override;
  double _pSizeForComparison() const override;

 protected:
  void InitFacts(const engine::Object& asset) override;
};

class AssetInfo_Mesh final : public AssetInfo {
 public:
  int _vertexCount = 0;
  int _subMeshCount = 0;

  bool DoesAssetBelong(const engine::Object& asset) const override;
  bool Matches(const AssetInfo& other) const override;
  std::unique_ptr<AssetInfo> GetClone() const override;
  std::string ToString(bool asDiff) const override;

 protected:
  void InitFacts(const engine::Object& asset) override;
};

class AssetInfo_Material final : public AssetInfo {
 public:
  std::string _shader;  // the shader's name
  int _passCount = 0;

  bool DoesAssetBelong(const engine::Object& asset) const override;
  bool Matches(const AssetInfo& other) const override;
  std::unique_ptr<AssetInfo> GetClone() const override;
  std::string ToString(bool asDiff) const override;

 protected:
  void InitFacts(const engine::Object& asset) override;
};

}  // namespace VeltoEngine
