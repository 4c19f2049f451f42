// The REJECT entry: one bit per ordered pair of sectors, all clear, so the
// game never skips a sight check.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

int32_t RejectSize(int sectors);
// Writes the table for the sectors in memory; returns its size in bytes.
int32_t BuildReject(FILE* out);
// The same table as bytes, with the same progress box.
std::vector<uint8_t> RejectBytes();
