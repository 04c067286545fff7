#pragma once

// The body of "_common": the interpreter's tools ("InputCmd", "alert", the
// folders, the two streams, "Signal"), then the text and container
// conversions and the vector classes every other module relies on.
void RegisterCommonModule();

// The tools alone, in their order.
void RegisterCommonTools();
void RegisterInputCommands();
