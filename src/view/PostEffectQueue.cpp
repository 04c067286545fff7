/*
 * Keeps a camera's post effects and chains the active ones over its picture. LoadAll fills a map
 * that owns every effect, and the active list holds plain pointers into that map, so adding and
 * removing runs creates or destroys no effect. Render walks the list from tail to head, swapping
 * the camera's picture with the queue's own one after each effect, and records which of the two
 * holds the result. Update steps timed runs, which take themselves off the list through their
 * finished signal. A change of the camera's targets leads to PrepareTargets, which must have made
 * the own picture before Render can draw.
 */
#include "view/PostEffectQueue.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "view/CCamera.h"
#include "view/PostEffectSemantics.h"

#include <algorithm>
#include <cmath>

using PostProcessing::PostEffect;

namespace {

constexpr const char* kPostEffectQueueLog = "POST_PROCESSING/PostEffectQueue";
constexpr uint32_t kQueueTargetAccess = 0x52200000;

bool SameSurface(const API3DLevelDesc& a, const API3DLevelDesc& b) {
    // All fields have to agree for the existing picture to be kept; a change of format alone is
    // enough to have it rebuilt.
    return a.Width == b.Width && a.Height == b.Height && a.Depth == b.Depth && a.Format == b.Format &&
           a.MultiSampleType == b.MultiSampleType && a.MultiSampleQuality == b.MultiSampleQuality;
}

bool IsFiniteCurve(const typedModifier<float>& curve) {
    // Infinite and NaN times or values both fail the test. A curve with no keys passes.
    for (int i = 0; i < curve.GetCount(); ++i)
        if (!std::isfinite(curve.m_keys[i].time) || !std::isfinite(curve.m_keys[i].value))
            return false;
    return true;
}

std::unique_ptr<CameraPostEffects> MakePostEffectQueue(CCamera& camera) {
    return std::make_unique<PostEffectQueue>(camera);
}

} // namespace

void PostEffectQueue::Register() {
    CameraPostEffects::SetMaker(&MakePostEffectQueue);
}

PostEffectQueue::PostEffectQueue(CCamera& camera) : m_camera(camera) {
    // The shader values bind when the effects' techniques are built.
    (void)PostProcessing::PostEffectSemantics::Instance();
    // A false result doesn't stop construction: the effects that did load remain usable.
    if (!LoadAll())
        Logger::Instance().Log(Logger::Notice, kPostEffectQueueLog, __LINE__,
                               "Невозможно загрузить пост-эффекты. Возможно ошибка в одном из XML-фалов");
    m_targetsConnection = camera.m_sigTargetsChanged.connect(sigc::mem_fun(*this, &PostEffectQueue::OnTargetsChanged));
}

PostEffectQueue::~PostEffectQueue() {
    // The order matters: the signal is cut first so no target change arrives during teardown, and
    // the list is emptied before the map destroys the effects its pointers refer to.
    m_targetsConnection.disconnect();
    m_lstActive.Clear();
    m_mapLoaded.clear();
}

bool PostEffectQueue::LoadAll() {
    const StringA sFolder = ProgramFolder + kFolder;
    std::vector<std::string> files = CFileSystem::Instance().GetSubDirs(sFolder, CFileSystem::File, StringA("xml"));
    // Name order, whatever order the folder lists in.
    std::sort(files.begin(), files.end());
    bool bAllUnique = true;
    for (const std::string& sFile : files) {
        auto pEffect = std::make_unique<PostEffect>(this);
        XmlDocument doc(sFolder + sFile.c_str(), false);
        pEffect->LoadXml(doc);
        // The key is the name given inside the description, not the file name, so it is known only
        // after LoadXml. With two files of one name, the first in sorted order wins and the later
        // effect is destroyed at the end of its loop turn.
        const std::string sName(pEffect->m_sName.c_str());
        if (m_mapLoaded.count(sName) != 0) {
            Logger::Instance().Log(Logger::Warning, kPostEffectQueueLog, __LINE__,
                                   "Post effect \"%s\" is described twice; \"%s\" is skipped", sName.c_str(),
                                   sFile.c_str());
            bAllUnique = false;
            continue;
        }
        // One removal handler per effect for its whole life: a finished
        // run removes exactly one node.
        PostEffect* pRaw = pEffect.get();
        // The raw pointer stays valid after the move below, since moving the unique_ptr into the
        // map doesn't move the effect itself.
        pEffect->m_sigFinished.connect([this, pRaw] { RemoveEffectNode(pRaw); });
        m_mapLoaded.emplace(sName, std::move(pEffect));
    }
    return bAllUnique;
}

bool PostEffectQueue::GetReferenceSurface(API3DLevelDesc& out) const {
    const RenderTargetSet& targets = m_camera.GetTargets();
    // On false, out is left untouched, so callers must check the result before they use it.
    if (targets.GetTargetCount() == 0 || !targets.GetTarget(0))
        return false;
    out = targets.GetTargetDesc(0);
    return true;
}

void PostEffectQueue::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    if (!bEnabled)
        m_lstActive.Clear();
    API3DLevelDesc surface;
    if (!GetReferenceSurface(surface))
        return;
    PrepareTargets(surface);
    // The test keeps repeated calls from putting a second node for this effect on the list.
    if (!HasEffect(kTrickle))
        if (PostEffect* pTrickle = AddEffect(kTrickle, 1.0f))
            pTrickle->SetEnabled(true);
}

void PostEffectQueue::PrepareTargets(const API3DLevelDesc& surface) {
    // Returning here keeps the current picture and leaves the active effects' targets alone, so
    // calling again with an unchanged surface costs little.
    if (m_OwnTargets.GetTargetCount() > 0 && SameSurface(m_OwnTargets.GetTargetDesc(0), surface))
        return;
    if (!g_pAPI3D)
        return;
    TextureLoadParams params;
    params.Width = static_cast<int32_t>(surface.Width);
    params.Height = static_cast<int32_t>(surface.Height);
    params.MipLevels = 1;
    params.Format = static_cast<int32_t>(surface.Format);
    params.AccessClass = kQueueTargetAccess;
    params.Usage = TextureLoadParams::USAGE_RENDERTARGET;
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->CreateTextureDesc(pTexture, params);
    // If creation failed, the set has no usable first target, and Render then returns before it
    // draws.
    m_OwnTargets = RenderTargetSet(pTexture, RefPtr<API3DSurface>(), -1);
    if (pTexture) {
        const float4 clear{0.0f, 0.0f, 0.0f, 0.0f};
        g_pAPI3D->ClearTexture(pTexture.Get(), &clear, nullptr);
    }
    // Effects on the list are told the new size at once, so their targets match the queue's
    // picture at the next Render.
    for (PostEffect* pEffect : m_lstActive)
        pEffect->ResizeTargets(surface);
}

void PostEffectQueue::OnTargetsChanged(CCamera* pCamera, const RenderTargetSet& targets,
                                       const RenderTargetSet& previous) {
    (void)pCamera;
    (void)previous;
    if (targets.GetTargetCount() > 0 && targets.GetTarget(0))
        PrepareTargets(targets.GetTargetDesc(0));
}

void PostEffectQueue::Update() {
    // A finished run removes the first node holding its effect: that node is
    // the stepped one or one before it, never the follower taken here.
    LIST<PostEffect*>::Node* pNode = m_lstActive.GetHead();
    while (pNode) {
        LIST<PostEffect*>::Node* pNext = pNode->pNext;
        // Effects in other run modes are not stepped here and stay until they are removed
        // explicitly.
        if (pNode->value->m_eRunMode == PostEffect::RUN_TIMED)
            pNode->value->Update();
        pNode = pNext;
    }
}

void PostEffectQueue::Render() {
    if (m_lstActive.IsEmpty() || !g_pAPI3D)
        return;
    const RenderTargetSet& cameraTargets = m_camera.GetTargets();
    // A camera without a picture, or a queue without its own, draws nothing.
    if (cameraTargets.GetTargetCount() == 0 || !cameraTargets.GetTarget(0) || m_OwnTargets.GetTargetCount() == 0 ||
        !m_OwnTargets.GetTarget(0))
        return;
    g_pAPI3D->SetDepthStencil(RefPtr<API3DSurface>());
    RefPtr<API3DBaseTexture> pSource = cameraTargets.GetTarget(0);
    RefPtr<API3DBaseTexture> pTarget = m_OwnTargets.GetTarget(0);
    g_pAPI3D->BeginScene();
    // The walk starts at the tail, so an effect added at the head is drawn last, over the result
    // of all the others.
    for (LIST<PostEffect*>::Node* pNode = m_lstActive.GetTail(); pNode; pNode = pNode->pPrev) {
        PostEffect& effect = *pNode->value;
        if (!effect.IsEnabled())
            continue;
        effect.Render(pTarget, pSource);
        // What was just written becomes the next effect's source. With three enabled effects the
        // writes go to the own picture, the camera's picture and the own picture again. A disabled
        // effect skips the swap too, so the chain stays intact.
        std::swap(pSource, pTarget);
    }
    g_pAPI3D->EndScene();
    // After the last swap pSource is the picture written last. If every active effect was
    // disabled, it is still the camera's own picture.
    m_FinalTargets.SetOnlyTarget(pSource, -1);
}

const RenderTargetSet* PostEffectQueue::GetRunningTargets() const {
    // m_FinalTargets keeps its last picture after the list empties, so the list is tested as well;
    // a null result means there is no post-processed picture to use.
    return m_lstActive.IsEmpty() || m_FinalTargets.GetTargetCount() == 0 ? nullptr : &m_FinalTargets;
}

PostEffect* PostEffectQueue::GetLoadedEffect(const StringA& sName) const {
    const auto it = m_mapLoaded.find(std::string(sName.c_str()));
    return it == m_mapLoaded.end() ? nullptr : it->second.get();
}

// Makes no check for an existing node, so a second call adds the same effect again. A caller that
// wants one node only tests HasEffect first, as SetEnabled does.
PostEffect* PostEffectQueue::AddEffect(const StringA& sName, float fIntensity) {
    PostEffect* pEffect = GetLoadedEffect(sName);
    if (!pEffect)
        return nullptr;
    pEffect->m_fIntensity = fIntensity;
    InsertEffect(pEffect);
    return pEffect;
}

PostEffect* PostEffectQueue::AddEffectWithCurve(const StringA& sName, const typedModifier<float>& curve,
                                                float fDuration) {
    PostEffect* pEffect = GetLoadedEffect(sName);
    if (!pEffect)
        return nullptr;
    // Tested before anything is stored, so a refused call leaves the effect's curve and start time
    // as they were.
    if (!std::isfinite(fDuration) || !IsFiniteCurve(curve)) {
        Logger::Instance().Log(Logger::Error, kPostEffectQueueLog, __LINE__,
                               "Post effect \"%s\": a duration or curve point that is not a number is refused",
                               sName.c_str());
        return nullptr;
    }
    pEffect->SetCurve(curve, fDuration);
    pEffect->m_fStartTime = CurrentFrame().fGameTime;
    // At the tail, the timed run is drawn before the effects already listed, and they work on its
    // output.
    m_lstActive.AddTail(pEffect);
    return pEffect;
}

void PostEffectQueue::AddEffectWithElements(const StringA& sName, const ARRAY<PostEffectElement>& elements,
                                            const float4& vcData) {
    PlayDropsEffect(sName, elements, vcData);
}

void PostEffectQueue::PlayDropsEffect(const StringA& sName, const ARRAY<PostEffectElement>& drops,
                                      const float4& vcData) {
    PostEffect* pEffect = GetLoadedEffect(sName);
    if (!pEffect)
        return;
    // Does nothing when the effect isn't active. Taking the old node out before InsertEffect is
    // what moves a running effect to the head.
    RemoveEffectNode(pEffect);
    pEffect->SetElements(drops, vcData);
    InsertEffect(pEffect);
}

void PostEffectQueue::InsertEffect(PostEffect* pEffect) {
    m_lstActive.AddHead(pEffect);
}

void PostEffectQueue::RemoveEffectNode(PostEffect* pEffect) {
    for (LIST<PostEffect*>::Node* pNode = m_lstActive.GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->value == pEffect) {
            // Erasing ends the walk at once, because the loop could not step on from an erased
            // node. Further nodes of the same effect stay on the list.
            m_lstActive.Erase(pNode);
            return;
        }
}

void PostEffectQueue::RemoveEffect(const StringA& sName) {
    if (PostEffect* pEffect = FindEffect(sName))
        RemoveEffectNode(pEffect);
}

PostEffect* PostEffectQueue::FindEffect(const StringA& sName) const {
    // Searches active effects only; one that is loaded but not running is not found.
    // GetLoadedEffect is the lookup over everything loaded.
    for (PostEffect* pEffect : m_lstActive)
        if (pEffect->m_sName == sName)
            return pEffect;
    return nullptr;
}

void PostEffectQueue::SetEffectElements(const StringA& sName, const ARRAY<PostEffectElement>& elements,
                                        const float4& vcData) {
    if (PostEffect* pEffect = FindEffect(sName))
        pEffect->SetElements(elements, vcData);
}

void PostEffectQueue::DisableOldTv() {
    if (PostEffect* pEffect = FindEffect(kOldTv))
        pEffect->SetEnabled(false);
}
