#pragma once
// A compiled effect: its parameters with their current values, and its
// techniques of passes, each pass a linked GL program with its render
// states. Parameters and techniques are addressed by index (-1: none).
// A pass's values reach its program on BeginPass and CommitChanges; only
// values that changed since the program last saw them are uploaded.

#include "platform/gpu/EffectParameterValue.h"
#include "platform/gpu/EffectSource.h"

#include <memory>
#include <string>
#include <vector>

namespace gpu {

class Device;
class EffectPool;
class Texture;

class Effect {
public:
    static constexpr uint32_t kMaxTextureUnits = 16;

    // Compiles every pass. A stage that does not compile fails the whole
    // effect ("(line): message" in pError); a pass that does not link only
    // makes its technique invalid. The pool may be null; the device stays
    // referenced and must outlive the effect.
    static std::unique_ptr<Effect> Create(const EffectDesc& desc, const std::shared_ptr<EffectPool>& pPool,
                                          Device& device, std::string* pError);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const EffectDesc& GetDesc() const { return m_desc; }
    int FindParameter(std::string_view name) const;
    // Semantics compare without case, as the Direct3D compilers do.
    int FindParameterBySemantic(std::string_view semantic) const;
    int FindTechnique(std::string_view name) const;
    uint32_t GetParameterCount() const { return uint32_t(m_desc.parameters.size()); }
    uint32_t GetTechniqueCount() const { return uint32_t(m_desc.techniques.size()); }
    bool IsTechniqueValid(int technique) const;
    const std::string& GetTechniqueLog(int technique) const;

    // Raw bytes in the parameter's layout (floats, or 32-bit integers for
    // bool and int parameters); more bytes than the parameter holds are cut.
    bool SetValue(int param, const void* pData, size_t bytes);
    // Integers, converted to floats for float parameters.
    bool SetInts(int param, const int32_t* pValues, uint32_t count);
    bool SetTexture(int param, const Texture* pTexture);
    const EffectParameterValue* GetValue(int param) const;
    bool GetFloat(int param, float& value) const;
    bool GetInt(int param, int32_t& value) const;
    bool GetString(int param, std::string& value) const;

    // True when some pass of the technique reads the parameter.
    bool IsParameterUsed(int param, int technique) const;

    bool SetTechnique(int technique);
    int GetTechnique() const { return m_technique; }
    // False when the current technique is invalid.
    bool Begin(uint32_t& passes);
    bool BeginPass(uint32_t pass);
    void CommitChanges();
    void EndPass();
    void End();

private:
    struct PassStates;
    struct Program;

    Effect(const EffectDesc& desc, Device& device);
    bool Build(const std::shared_ptr<EffectPool>& pPool, std::string* pError);
    bool CompilePass(const EffectPassDesc& pass, Program& program, std::string* pError);
    void Upload(Program& program, bool bAll);

    EffectDesc m_desc;
    Device& m_device;
    std::shared_ptr<EffectPool> m_pPool;
    std::vector<std::unique_ptr<EffectParameterValue>> m_ownValues;
    std::vector<EffectParameterValue*> m_values;
    std::vector<std::vector<std::unique_ptr<Program>>> m_programs; // per technique, per pass
    std::vector<bool> m_valid;
    std::vector<std::string> m_logs;
    int m_technique = 0;
    Program* m_pActive = nullptr;
    bool m_bBegun = false;
};

} // namespace gpu
