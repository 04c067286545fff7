#pragma once

// What the scripts' camera module needs of the missions: the root whose
// camera "getCamera" hands out (the mission manager's), and the next-actor
// line that a lock-on kept near land runs when its object goes. The program
// connects both when it starts the interpreter.
void ConnectMissionCameraSeams();

// Queues "common.input.processInput(InputCmd.NextActor, 1, 0)" into the
// current mission, which runs it in its namespace at its next think; nothing
// while scripts or dialogs may not take input, or without a mission.
void QueueNextActorLine();
