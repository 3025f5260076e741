#pragma once
// Descriptors 0 to 2 closed by whoever started a program would be handed out to the first
// files (or the display connection) opened, and the messages would be written into them.

// Takes each closed one with /dev/null. False if even that fails.
bool GuardStandardDescriptors();
