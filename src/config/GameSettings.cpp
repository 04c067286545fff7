#include "config/GameSettings.h"

#include "config/ConfigFields.h"
#include "core/XmlDocument.h"

#include <cmath>

float GameSettings::sGame::GetPhysStep() const noexcept {
    return std::isfinite(phys_step) && phys_step > 0.0f ? phys_step : kDefaultPhysStep;
}

void GameSettings::LoadXml(XmlDocument& doc) {
    if (!doc.IsOpen())
        return;
    ConfigFields fields(doc, ConfigFields::Mode::Read);
    Transfer(fields);
}

void GameSettings::Load() {
    XmlDocument doc(kFileName, false);
    LoadXml(doc);
}
