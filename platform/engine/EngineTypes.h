#pragma once
// Every engine component type and asset loader, registered once when the first player starts, so
// prefabs can name them whatever the program happens to link.
namespace eng {

void RegisterEngineTypes();

// Each module's share.
void RegisterPhysicsTypes();
void RegisterNavigationTypes();
void RegisterAudioTypes();
void RegisterAudioClipLoader();
void RegisterCameraTypes();
void RegisterRendererTypes();
void RegisterMeshLoader();
void RegisterParticleTypes();
void RegisterAnimatorTypes();
void RegisterSkeletonTypes();
void RegisterControllerLoader();
void RegisterUiTypes();
void RegisterGraphicTypes();
void RegisterImageTypes();
void RegisterMaskTypes();
void RegisterMeshEffectTypes();
void RegisterTextTypes();
void RegisterTextureLoader();
void RegisterSpriteLoaders();
void RegisterFontLoader();
void RegisterVideoTypes();
void RegisterRenderTextureLoader();

}  // namespace eng
