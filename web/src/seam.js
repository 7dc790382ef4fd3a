// Where the browser tests' page wraps the pool: their build (build.mjs)
// puts web/test/seam.js here, whose hold on the files given lets a test
// see a run under way for as long as it wants. The page users get passes
// the pool through as it is.
export const wrapCopier = (pool) => pool;
