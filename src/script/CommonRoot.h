#pragma once

// The scene part of "_common": "RootObject" and "getRoot" with the game
// clock, "Chronometer" and its functions, render skipping, the reels, the
// ray queries, "pickUnderCursorObject" and "connectByRope".
void RegisterCommonRoot();
