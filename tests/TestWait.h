#pragma once

// How long a test waits for what it checks: enough for a machine busy with a full build beside the
// tests, or for the sanitizers' slower code. A passing test never waits it out.
constexpr int TestWait = 15000;
