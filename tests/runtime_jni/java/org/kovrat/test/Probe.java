// Java side of the host bridge test: methods to call and ways to look at the calling thread.
package org.kovrat.test;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

public final class Probe {
    private static Thread remembered;
    private static URLClassLoader hiddenLoader;

    public static int add(int a, int b) {
        return a + b;
    }

    public static String greeting() {
        return "Gr\u00fc\u00dfe \uD83D\uDE00";
    }

    // The code points of a string as upper-case hex, space-separated: shows exactly what arrived.
    public static String codePoints(String s) {
        StringBuilder out = new StringBuilder();
        s.codePoints().forEach(c -> {
            if (out.length() > 0) out.append(' ');
            out.append(Integer.toHexString(c).toUpperCase());
        });
        return out.toString();
    }

    public static void rememberCurrentThread() {
        remembered = Thread.currentThread();
    }

    public static boolean rememberedThreadAlive() {
        return remembered != null && remembered.isAlive();
    }

    // A class from a folder outside the class path, as an application's own loader would give it.
    public static Class<?> loadHidden(String folder) throws Exception {
        if (hiddenLoader == null) {
            URL url = new File(folder).toURI().toURL();
            hiddenLoader = new URLClassLoader(new URL[] {url}, Probe.class.getClassLoader());
        }
        return hiddenLoader.loadClass("org.kovrat.hidden.Hidden");
    }

    public int notStatic() {
        return 1;
    }
}
