// The prompt's file utilities, and the two writers every WAD file goes through.
#pragma once
#include <cstdint>
#include <cstdio>

struct WadFile;

void PrintMasterListing(FILE* out);
void PrintWadListing(FILE* out, WadFile* wad);
void BuildWadFile(const char* fileName, bool compound);
void HexDumpEntry(FILE* out, const char* entryName);
void SaveEntryAsPatchWad(FILE* out, const char* entryName);
void ExtractEntry(FILE* out, const char* entryName);
void InsertRawFile(FILE* out, FILE* raw, const char* entryName);
void PutBytes(FILE* out, const void* buffer, int32_t size);
void TransferBytes(FILE* out, FILE* in, int32_t size);
