#pragma once
// The sweeps that draw a render list: a camera's list with the effects'
// own techniques, and a shadow map's caster list with their shadow-casting
// technique under the light's constants.

class ICamera;
class RenderList;
struct ShadowPassRecord;

// Buckets in list order; each effect begun once, each texture set bound
// once per pass, the scene root bound again only when it changes. Nothing
// is drawn while a mission loads.
void DrawRenderList(RenderList& list, ICamera& camera);
void DrawCasterList(RenderList& list, ICamera& camera, const ShadowPassRecord& pass);
