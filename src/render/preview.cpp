/*
 * Keeps a one-bit picture of the current act in p.render.preview and the act commands in step with
 * it. BuildPreview reads size, layout and fonts from p.render.screen, so ComputeScreenPage has to
 * run first. It draws the act on an off-screen raster and copies the pixels into a heap block that
 * the bitmap then owns. DiscardPreview frees that block and grays the commands, guided by the
 * kActShown flag.
 */
#include "render/preview.h"

#include "act/act_image.h"
#include "act/register_hooks.h"
#include "platform/ui.h"
#include "program/program.h"
#include "render/draw_act.h"
#include "render/mono_squeeze.h"
#include "render/raster.h"
#include "resources/ids.h"

void ComputeScreenPage(Program& p, std::uint32_t dpiX, std::uint32_t dpiY) {
    ComputeScreenGeometry(p.render.screen, dpiX, dpiY);
}

void BuildPreview(Program& p) {
    // Set before drawing and kept even when no bitmap results, so that DiscardPreview still grays
    // the commands enabled below.
    p.shell.stateFlags |= kActShown;
    if (Ui* ui = p.platform.ui) {
        if (p.shell.optionFlags & kSaveRestore) ui->EnableCommand(kCmdSave);
        ui->EnableCommand(kCmdSavePdf);
        if (p.shell.printerList.count != 0) {
            ui->EnableCommand(kCmdChoosePrinter);
            ui->EnableCommand(kCmdPrint);
        }
    }

    const ScreenPage& screen = p.render.screen;
    MonoBitmap& bitmap = p.render.preview;
    // Normally DiscardPreview has run just before; a bitmap left over is not leaked.
    p.heap.FreeBlock(bitmap.bits);
    // Cleared before the attempt: if the raster or the block cannot be had, the preview stays
    // empty instead of pointing at freed memory.
    bitmap = MonoBitmap{};
    if (p.platform.raster && screen.previewWidth != 0 && screen.previewHeight != 0) {
        std::unique_ptr<RasterDevice> device =
            p.platform.raster->CreateRaster(screen.previewWidth, screen.previewHeight);
        // Bytes per row, rounded up to 32 bits: a width of 100 gives (100 + 31) / 32 * 4 = 16.
        const std::uint32_t stride = MonoStride(screen.previewWidth);
        auto* bits =
            static_cast<unsigned char*>(p.heap.AllocZeroed(static_cast<std::size_t>(stride) * screen.previewHeight));
        if (device && bits) {
            // White inside, a one-pixel black border on the outermost rows and columns.
            device->Rectangle(0, 0, static_cast<std::int32_t>(screen.previewWidth),
                              static_cast<std::int32_t>(screen.previewHeight));
            // The recipient read anew for every drawing: a change in "Ломополучатель" shows at
            // once (an act taken from the register shows its own, as it prints).
            const ActSheet sheet = SheetOf(p, p.act.image);
            DrawAct(*device, DecodeAct(p.act.image), sheet.recipient, 0, screen.layout, screen.fonts,
                    screen.previewWidth, CopyMarks{sheet.duplicate, sheet.anchor});
            device->CopyMonoBits(bits, stride);
            bitmap.bits = bits;
            bitmap.width = screen.previewWidth;
            bitmap.height = screen.previewHeight;
            bitmap.stride = stride;
        } else {
            // Reached when either one is missing; a block allocated without a device is given back
            // here.
            p.heap.FreeBlock(bits);
        }
    }
    if (p.platform.ui) p.platform.ui->InvalidateMainWindow();
}

void DiscardPreview(Program& p) {
    if (!(p.shell.stateFlags & kActShown)) return;
    p.shell.stateFlags &= static_cast<std::uint8_t>(~kActShown);
    if (p.platform.ui) p.platform.ui->InvalidateMainWindow();
    p.heap.FreeBlock(p.render.preview.bits);
    // BuildPreview frees the bitmap's block unconditionally, so a pointer left here would be freed
    // twice.
    p.render.preview = MonoBitmap{};
    if (Ui* ui = p.platform.ui) {
        if (p.shell.optionFlags & kSaveRestore) ui->GrayCommand(kCmdSave);
        ui->GrayCommand(kCmdSavePdf);
        ui->GrayCommand(kCmdChoosePrinter);
        ui->GrayCommand(kCmdPrint);
    }
}
