#pragma once

// The network pages' widget records for scripts, a body of "_hud": the
// functions "getNetMenuWidgets" and "getNetRespawnWidgets", then the record
// classes "NetMenuWidgets" and "NetRespawnWidgets". Added to "_hud" by the
// program at start-up, after the framework's own body.
void RegisterNetWidgetRecordsScript();
