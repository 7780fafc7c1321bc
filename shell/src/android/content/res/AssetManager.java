package android.content.res;

import java.io.File;

/** The packaged files of the application: a folder standing in for the package. */
public final class AssetManager {
    // Read by the native asset manager stand-in.
    private final String root;

    public AssetManager(String root) {
        this.root = root == null ? null : new File(root).getAbsolutePath();
    }

    public String getRoot() {
        return root;
    }
}
