#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "core/TypedModifier.h"
#include "render/RenderTargetSet.h"
#include "view/CameraPostEffects.h"
#include "view/PostEffect.h"

#include <sigc++/sigc++.h>

#include <map>
#include <memory>
#include <string>

class CCamera;

// A camera's post-processing stage: every description loaded once, the
// ordered list of active effects, and the queue's own picture through which
// the effects are chained, each reading the previous one's output.
class PostEffectQueue : public CameraPostEffects, public sigc::trackable {
public:
    static constexpr const char* kFolder = "GAMEDATA/ENVIRONMENTS/PostEffects/";
    static constexpr const char* kTrickle = "water_trickle";
    static constexpr const char* kOldTv = "old_tv";

    explicit PostEffectQueue(CCamera& camera);
    ~PostEffectQueue() override;
    PostEffectQueue(const PostEffectQueue&) = delete;
    PostEffectQueue& operator=(const PostEffectQueue&) = delete;

    // Every description of the folder in name order; false when two have one name.
    bool LoadAll();
    // The queue's own picture like the surface; the effects' SELF targets follow.
    void PrepareTargets(const API3DLevelDesc& surface);
    void OnTargetsChanged(CCamera* pCamera, const RenderTargetSet& targets, const RenderTargetSet& previous);
    void Update();

    PostProcessing::PostEffect* AddEffect(const StringA& sName, float fIntensity);
    // A timed run at the back of the list; a curve or duration that is not a
    // finite number is refused (the run would never end).
    PostProcessing::PostEffect* AddEffectWithCurve(const StringA& sName, const typedModifier<float>& curve,
                                                   float fDuration);
    void AddEffectWithElements(const StringA& sName, const ARRAY<PostEffectElement>& elements,
                               const float4& vcData);
    // The loaded effect of that name with the drop records and their size
    // values, at the head of the list; one already running moves there
    // rather than run twice.
    void PlayDropsEffect(const StringA& sName, const ARRAY<PostEffectElement>& drops, const float4& vcData);
    void InsertEffect(PostProcessing::PostEffect* pEffect);
    void RemoveEffectNode(PostProcessing::PostEffect* pEffect);
    void RemoveEffect(const StringA& sName);
    PostProcessing::PostEffect* FindEffect(const StringA& sName) const;
    bool HasEffect(const StringA& sName) const { return FindEffect(sName) != nullptr; }
    void SetEffectElements(const StringA& sName, const ARRAY<PostEffectElement>& elements, const float4& vcData);
    void DisableOldTv();
    PostProcessing::PostEffect* GetLoadedEffect(const StringA& sName) const;
    CCamera& GetCamera() const noexcept { return m_camera; }
    const RenderTargetSet& GetFinalTargets() const noexcept { return m_FinalTargets; }
    const LIST<PostProcessing::PostEffect*>& GetActive() const noexcept { return m_lstActive; }
    // The camera's first target's description; false without one.
    bool GetReferenceSurface(API3DLevelDesc& out) const;

    // CameraPostEffects.
    void SetEnabled(bool bEnabled) override;
    bool IsEnabled() const override { return m_bEnabled; }
    void Step() override { Update(); }
    void Render() override;
    const RenderTargetSet* GetRunningTargets() const override;

    // Registers the queue as the cameras' post-effect maker.
    static void Register();

private:
    bool m_bEnabled = false;
    CCamera& m_camera;
    LIST<PostProcessing::PostEffect*> m_lstActive;
    RenderTargetSet m_OwnTargets;
    RenderTargetSet m_FinalTargets;
    std::map<std::string, std::unique_ptr<PostProcessing::PostEffect>> m_mapLoaded;
    sigc::connection m_targetsConnection;
};
