// The campaign page's textures: GUI/campaign.dds (64 x 64) with the page's
// background, the frames' stroke and the three rating stars;
// GUI/campaign_picture.dds, the picture shown before a mission's own;
// and one picture per campaign and network mission in GUI/MISSIONINFO, named in lower
// case as the page looks them up. Flat colours (the mission pictures with
// a band of their own), A8R8G8B8 without mip levels, so that a picture read
// back tells the parts and the missions apart.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr uint32_t kSide = 64;

struct Patch {
    uint32_t left, top, right, bottom;
    uint8_t r, g, b;
};

const Patch kPagePatches[] = {
    {0, 0, 16, 16, 0x10, 0x18, 0x28},   // NewMenu.BackImage
    {16, 0, 24, 8, 0xFF, 0xD8, 0x00},   // Menu.ClientWindow.yellowStar
    {24, 0, 32, 8, 0x80, 0x80, 0x80},   // Menu.ClientWindow.grayStar
    {32, 0, 40, 8, 0x08, 0x08, 0x08},   // Menu.ClientWindow.blackStar
    {32, 40, 36, 44, 0xC0, 0xB0, 0x80}, // NewMenu.LabelFrame.Stroke
};

struct Picture {
    const char* name;
    uint8_t r, g, b;
};

const Picture kMissionPictures[] = {
    {"torpedo_run", 0x20, 0x60, 0xA0},    {"training_patrol", 0x20, 0xA0, 0x60},
    {"night_crossing", 0x30, 0x30, 0x70}, {"convoy_escort", 0x90, 0x70, 0x30},
    {"coastal_raid", 0xA0, 0x40, 0x30},   {"harbour_strike", 0x70, 0x30, 0x80},
    // The network missions'.
    {"strait", 0x40, 0x70, 0x80},
};

gpu::Image Blank()
{
    gpu::Image image;
    image.info.width = kSide;
    image.info.height = kSide;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    return image;
}

void Fill(gpu::Image& image, const Patch& patch)
{
    for (uint32_t y = patch.top; y < patch.bottom; ++y)
        for (uint32_t x = patch.left; x < patch.right; ++x) {
            uint8_t* p = &image.data[(size_t(y) * kSide + x) * 4];
            p[0] = patch.b, p[1] = patch.g, p[2] = patch.r, p[3] = 255;
        }
}

// A picture of one colour with a lighter band across its middle.
bool WritePicture(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    gpu::Image image = Blank();
    Fill(image, {0, 0, kSide, kSide, r, g, b});
    auto lighter = [](uint8_t c) { return uint8_t(c + (255 - c) / 2); };
    Fill(image, {0, 28, kSide, 36, lighter(r), lighter(g), lighter(b)});
    return gpu::WriteDds(path, image);
}

} // namespace

bool WriteCampaignTextures(const std::string& folder)
{
    gpu::Image page = Blank();
    for (const Patch& patch : kPagePatches)
        Fill(page, patch);
    if (!gpu::WriteDds(folder + "campaign.dds", page) || !WritePicture(folder + "campaign_picture.dds", 0x40, 0x40, 0x40))
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder + "MISSIONINFO", error);
    for (const Picture& picture : kMissionPictures)
        if (!WritePicture(folder + "MISSIONINFO/" + picture.name + ".dds", picture.r, picture.g, picture.b))
            return false;
    return true;
}
