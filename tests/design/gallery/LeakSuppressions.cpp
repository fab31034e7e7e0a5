// Qt Quick's image loader keeps the pictures it was handed in a store of its own that lives until the process ends,
// and the software renderer keeps the textures made from them in a cache of its own context. The sanitizer is told
// so here, with the full stacks that it needs to see those callers.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QQuickPixmap::load\nleak:QSGRenderContext::textureForFactory\n";
}

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
