// The three.js minimal scene the web page is measured against: a lit sphere on a plane with
// a label, on a phone-sized canvas at the device's pixel ratio. window.peerFirstFrameMs is
// performance.now() once the first frame is drawn (the web page's eggFirstFrameMs).
import { AmbientLight, DirectionalLight, Mesh, MeshStandardMaterial, PerspectiveCamera, PlaneGeometry, Scene,
  SphereGeometry, WebGLRenderer } from 'three';
import { showLabel } from './label.js';

const renderer = new WebGLRenderer({ antialias: true });
renderer.setPixelRatio(window.devicePixelRatio || 1);
renderer.setSize(window.innerWidth, window.innerHeight);
renderer.setClearColor(0xbfd8ff);
document.body.appendChild(renderer.domElement);

const scene = new Scene();
const camera = new PerspectiveCamera(50, window.innerWidth / window.innerHeight, 0.1, 100);
camera.position.set(0, 2, 6);
camera.lookAt(0, 0.5, 0);
scene.add(new AmbientLight(0xffffff, 0.4));
const sun = new DirectionalLight(0xffffff, 2.5);
sun.position.set(3, 5, 4);
scene.add(sun);
const sphere = new Mesh(new SphereGeometry(1, 48, 24), new MeshStandardMaterial({ color: 0xff8fc0, roughness: 0.4 }));
sphere.position.y = 1;
scene.add(sphere);
const plane = new Mesh(new PlaneGeometry(10, 10), new MeshStandardMaterial({ color: 0x9ee08a }));
plane.rotation.x = -Math.PI / 2;
scene.add(plane);
showLabel('Hello, sphere');

let first = true;
renderer.setAnimationLoop((time) => {
  sphere.rotation.y = time / 1000;
  renderer.render(scene, camera);
  if (first) {
    first = false;
    window.peerFirstFrameMs = performance.now();
  }
});
