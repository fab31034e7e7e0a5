// Qt Quick's image loader keeps the pictures it was handed in a store of its own that lives until the process ends,
// and the software renderer keeps the textures made from them in a cache of its own context. The sanitizer is told
// so here, with the stacks that it needs to see those callers: Qt is built without frame pointers, so they are
// unwound the slow way, and only as deep as those callers lie (ten frames; five are too few), since the slow way,
// at every allocation, is most of what these tests cost.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QQuickPixmap::load\nleak:QSGRenderContext::textureForFactory\n";
}

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=10";
}
