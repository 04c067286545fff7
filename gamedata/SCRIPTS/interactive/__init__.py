# Scene-side script helpers shared by every mission.
