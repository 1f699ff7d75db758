// Plays the host application in the bridge tests: loads the game's library the way an
// application does, calls the game's native methods from Java (one thread or many at once), and
// loads the real host class from its own folder for a look at its shape.
package org.kovrat.test;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;

import org.kovrat.host.PlatformHelper;

public final class HostDriver {
    private static URLClassLoader realHostLoader;

    public static void load(String path) {
        System.load(path);
    }

    public static void receiveLogin(String a, String b, String c) {
        PlatformHelper.nativeReceiveLoginFB(a, b, c);
    }

    public static void callback(int code, String text) {
        PlatformHelper.nativeCallbackPlatform(code, text);
    }

    public static void listScores(String json) {
        PlatformHelper.nativeReceiveListScores(json);
    }

    // Starts the threads, lets them all go at once and waits for every one.
    private static void together(int count, Runnable body) throws InterruptedException {
        CountDownLatch ready = new CountDownLatch(count);
        CountDownLatch go = new CountDownLatch(1);
        List<Thread> threads = new ArrayList<>();
        for (int i = 0; i < count; ++i) {
            Thread t = new Thread(() -> {
                ready.countDown();
                try {
                    go.await();
                } catch (InterruptedException e) {
                    return;
                }
                body.run();
            });
            threads.add(t);
            t.start();
        }
        ready.await();
        go.countDown();
        for (Thread t : threads) t.join();
    }

    public static void callbackFromThreads(int count, int code, String text)
            throws InterruptedException {
        together(count, () -> PlatformHelper.nativeCallbackPlatform(code, text));
    }

    // Thread i delivers the list texts[i % texts.length], rounds times.
    public static void listScoresFromThreads(int count, String[] texts, int rounds)
            throws InterruptedException {
        int[] next = {0};
        together(count, () -> {
            int mine;
            synchronized (next) {
                mine = next[0]++;
            }
            for (int r = 0; r < rounds; ++r) {
                PlatformHelper.nativeReceiveListScores(texts[mine % texts.length]);
            }
        });
    }

    // The real host class, from a folder outside the class path. Its loader does not ask the
    // application's loader first, which would answer with the recording stand-in.
    public static Class<?> loadRealHost(String folder) throws Exception {
        if (realHostLoader == null) {
            URL url = new File(folder).toURI().toURL();
            realHostLoader = new URLClassLoader(new URL[] {url}, ClassLoader.getPlatformClassLoader());
        }
        return realHostLoader.loadClass("org.kovrat.host.PlatformHelper");
    }
}
